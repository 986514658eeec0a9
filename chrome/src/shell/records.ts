// Records that cross the command bridge, as the native side defines them.

export type { ContentBounds } from './geometry';

/** A browser window other than the caller's, as `list_other_windows` lists it. */
export interface WindowInfo {
  label: string;
  /** The window's title, or its label when the title is blank. */
  title: string;
}

/** The pointer on screen in logical pixels, as the chrome saw it when a drag ended. */
export interface CursorScreen {
  x: number;
  y: number;
}

/** The window a dragged-out tab was dropped on. */
export interface TabDropTarget {
  targetLabel: string;
  /** Whether it landed in that window's tab-strip band. */
  isTabStrip: boolean;
}

/** One entry of a native context menu; a separator ignores `id` and `label`. */
export interface CtxMenuItem {
  id: string;
  label: string;
  separator?: boolean;
  checked?: boolean;
}

/** What "tab://adopt" carries: the page a moved tab shows. */
export interface AdoptTabSeed {
  url: string;
  title?: string;
}
