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

export type LifecyclePhase = 'loading' | 'ready' | 'error';

/** What "tab://lifecycle" carries: a tab started loading, finished, or failed. */
export interface LifecyclePayload {
  tabId: string;
  phase: LifecyclePhase;
  url?: string;
  title?: string;
  favicon?: string;
  error?: string;
}

export interface AgendaItem {
  title: string;
  startsAt: string;
  endsAt?: string;
  location?: string;
  allDay?: boolean;
}

/** What "vessaro://identity" carries: the identity a trusted service page reported. */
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

/** What "tab://find-result" carries. */
export interface FindResult {
  tabId: string;
  found: boolean;
}

/** What "tab://page-click" carries. */
export interface PageClickPayload {
  tabId: string;
}

/** What "tool://closed" carries: the tool whose panel closed. */
export interface ToolClosed {
  tool: string;
}

/** The result of the "app.info" service. */
export interface AppInfo {
  name: string;
  version: string;
  identifier: string;
}

/** The result of the "updater.check" service when an update is available. */
export interface UpdateInfo {
  version: string;
  date?: string;
  body?: string;
}

export type DownloadPhase = 'started' | 'saved' | 'unscanned' | 'blocked' | 'error';

/** What "tab://download" carries. */
export interface DownloadPayload {
  tabId: string;
  id: string;
  phase: DownloadPhase;
  filename: string;
  path?: string;
  reason?: string;
  riskScore?: number;
}

/** What "tab://autofill-detect" carries: the fillable fields a detection run tagged. */
export interface FieldReportPayload {
  tabId: string;
  origin: string;
  url: string;
  fields: {
    fieldId: string;
    inputType: string;
    name: string;
    autocomplete: string;
    label: string;
    placeholder: string;
  }[];
  detectedAt: number;
}

/** What "tab://pwfill-request" carries. */
export interface PwFillRequest {
  tabId: string;
}

/** What "tab://pw-saved" carries. */
export interface PwSaved {
  origin: string;
  username: string;
  updated: boolean;
}

/** What "tab://cardfill-request" carries. */
export interface CardFillRequest {
  tabId: string;
}
