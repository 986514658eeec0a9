// Records that cross the bridge, as the native side declares them, and the chrome's own
// geometry record.

export * from './records.generated';
export type { ContentBounds } from './geometry';
