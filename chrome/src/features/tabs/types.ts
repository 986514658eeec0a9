// The per-window browser state: the tabs in strip order, the groups and the active tab.

export type TabKind = 'start' | 'web';
export type TabStatus = 'idle' | 'loading' | 'ready' | 'error';

export interface ChromeTab {
  /** Also the tab id of every native command; its web view is "tab-" + id. */
  id: string;
  title: string;
  /** Empty for a start tab. */
  url: string;
  /**
   * "start": drawn by the chrome itself, no web view. "web": a native web view exists or is
   * coming (a restored tab gets its own when first activated, navigated or reloaded).
   */
  kind: TabKind;
  /** "idle" for start tabs, and for restored web tabs that have no web view yet. */
  status: TabStatus;
  /** The address of the page's icon, as its page information reported it; never loaded here. */
  favicon?: string;
  /** The page's icon as its tab's engine loaded it (a PNG data URL): the icon the strip draws. */
  iconData?: string;
  /** Whether its web view's history has a page before / after the current one (absent: no). */
  canGoBack?: boolean;
  canGoForward?: boolean;
  /** Only while `status` is "error". */
  error?: string;
  groupId?: string;
}

export type GroupColor = 'blue' | 'teal' | 'purple' | 'sunset' | 'rose' | 'green';

export interface TabGroup {
  id: string;
  name: string;
  color: GroupColor;
  collapsed: boolean;
}

export interface ChromeState {
  tabs: ChromeTab[];
  groups: TabGroup[];
  /** No tab carrying this id means no active tab, which is a valid state. */
  activeId: string | null;
}

/** Fields to merge into a tab; a field present with the value undefined is cleared. */
export type TabPatch = { [K in Exclude<keyof ChromeTab, 'id'>]?: ChromeTab[K] | undefined };

export const initialChromeState: ChromeState = { tabs: [], groups: [], activeId: null };
