// Records that cross the command bridge, as the native side defines them.

export type { ContentBounds } from './geometry';
