// Generated from the native record declarations (`vessaro-typings`); do not edit.
// CTest checks that it matches the declarations; regenerate with `make typings`.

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

/** Where a tab's page load stands. */
export type LifecyclePhase = 'loading' | 'ready' | 'error';

/** What "tab://lifecycle" carries; absent members are omitted. */
export interface LifecyclePayload {
  tabId: string;
  phase: LifecyclePhase;
  url?: string;
  title?: string;
  favicon?: string;
  error?: string;
}

/** What "tab://icon" carries: the icon a tab's page shows now. */
export interface TabIconPayload {
  tabId: string;
  /** The page's icon as the tab's engine loaded it: a data:image/png;base64 URL of at most 64 by 64 pixels and 32 KiB of PNG, or empty when the page shows none. */
  data: string;
}

/** One entry of the agenda a signed-in identity shows. */
export interface AgendaItem {
  title: string;
  startsAt: string;
  endsAt?: string;
  location?: string;
  allDay?: boolean;
}

/** The identity the service's pages hand to the browser ("vessaro://identity"). */
export interface BrowserIdentity {
  signedIn: boolean;
  name: string | null;
  avatarUrl: string | null;
  mood: string | null;
  mode: string | null;
  email?: string;
  phone?: string;
  addressLine1?: string;
  addressLine2?: string;
  city?: string;
  region?: string;
  postalCode?: string;
  country?: string;
  organization?: string;
  /** Absent (not empty) when the page gave none: a signed-in identity then keeps the last one. */
  agenda?: AgendaItem[];
  sessionToken?: string;
}

/** What "tab://find-result" carries: whether a find step in the tab found a match. */
export interface FindResult {
  tabId: string;
  found: boolean;
}

/** What "tab://page-click" carries: the tab whose page was clicked. */
export interface PageClickPayload {
  tabId: string;
}

/** What "tool://closed" carries: the tool whose panel closed. */
export interface ToolClosed {
  tool: string;
}

/** The application's display name, version and identifier (`app.info`). */
export interface AppInfo {
  name: string;
  version: string;
  identifier: string;
}

/** An available update, as `updater.check` reports it. */
export interface UpdateInfo {
  version: string;
  date: string | null;
  body: string | null;
}

/** Where a download stands. */
export type DownloadPhase = 'started' | 'saved' | 'unscanned' | 'blocked' | 'error';

/** What "tab://download" carries: one step of a tab's download. */
export interface DownloadPayload {
  tabId: string;
  id: string;
  phase: DownloadPhase;
  filename: string;
  /** Where the file was saved in Downloads ("saved" and "unscanned" only). */
  path?: string;
  reason?: string;
  /** How risky the content of a file blocked for it is, from 0 to 100. */
  riskScore?: number;
}

/** One form field the detection found in a page. */
export interface DetectedFieldOut {
  fieldId: string;
  inputType: string;
  name: string;
  autocomplete: string;
  label: string;
  placeholder: string;
}

/** What "tab://autofill-detect" carries: the fillable fields of a tab's page. */
export interface FieldReportPayload {
  tabId: string;
  origin: string;
  url: string;
  fields: DetectedFieldOut[];
  /** Milliseconds since the Unix epoch. */
  detectedAt: number;
}

/** What "tab://pwfill-request" carries: the tab whose page asked for a saved login. */
export interface PwFillRequest {
  tabId: string;
}

/** What "tab://pw-saved" carries: the login that was saved. */
export interface PwSaved {
  origin: string;
  username: string;
  /** Whether an existing login was overwritten. */
  updated: boolean;
}

/** What "tab://cardfill-request" carries: the tab whose page asked for a saved card. */
export interface CardFillRequest {
  tabId: string;
}

/** What "tab://url" carries: where a tab's page is now and where its history can go. */
export interface TabUrlPayload {
  tabId: string;
  /** The address of the tab's committed document as it stands now (after redirects and same-document navigations), cut to at most 8192 characters. */
  url: string;
  /** Whether the tab's history has an entry before the current one. */
  canGoBack: boolean;
  /** Whether it has one after it. */
  canGoForward: boolean;
}
