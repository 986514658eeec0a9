// Records that cross the bridge, as the native side declares them (records.generated.ts, written
// by `make typings`), and the chrome's own geometry.

export type * from './records.generated';
export type { ContentBounds } from './geometry';
