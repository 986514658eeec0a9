// Generated from the native message tables (`vessaro-typings`); do not edit.
// CTest checks that it matches the tables; regenerate with `make typings`.

import type {
  AdoptTabSeed,
  AppInfo,
  BrowserIdentity,
  CardFillRequest,
  DownloadPayload,
  FieldReportPayload,
  FindResult,
  LifecyclePayload,
  PageClickPayload,
  PwFillRequest,
  PwSaved,
  TabIconPayload,
  TabUrlPayload,
  ToolClosed,
  UpdateInfo,
} from './records';

/** Every event the shell sends to chrome web views, with its payload. */
export interface GeneratedEvents {
  'tab://lifecycle': LifecyclePayload;
  'tab://icon': TabIconPayload;
  'tab://open-new': string;
  'tab://find-result': FindResult;
  'vessaro://identity': BrowserIdentity;
  'tab://page-click': PageClickPayload;
  'shell://oauth-result': string | null;
  'tab://adopt': AdoptTabSeed;
  'omnibox://render': unknown;
  'omnibox://pick': unknown;
  'menu://render': unknown;
  'menu://pick': unknown;
  'tool://closed': ToolClosed;
  'menu://action': MenuActionId;
  'menu://tab-action': string;
  'tab://download': DownloadPayload;
  'tab://autofill-detect': FieldReportPayload;
  'tab://pwfill-request': PwFillRequest;
  'tab://pw-saved': PwSaved;
  'tab://cardfill-request': CardFillRequest;
  'vault://envelope': string;
  'tab://url': TabUrlPayload;
  'tab://open-background': string;
  'tab://open-window': string;
}

/** The shell's own services (window, app, updater, process), with arguments and result. */
export interface GeneratedServices {
  'window.set_title': { args: { title: string }; result: null };
  'window.close': { args: {}; result: null };
  'window.minimize': { args: {}; result: null };
  'window.toggle_maximize': { args: {}; result: null };
  'window.start_drag': { args: {}; result: null };
  'app.info': { args: {}; result: AppInfo };
  'app.default_handler': { args: { scheme: string }; result: string | null };
  'app.copy_text': { args: { text: string }; result: null };
  'updater.check': { args: {}; result: UpdateInfo | null };
  'updater.download_and_install': { args: {}; result: null };
  'process.exit': { args: {}; result: null };
  'process.relaunch': { args: {}; result: null };
}

/** The ids the application menu sends with "menu://action". */
export const MENU_ACTION_IDS = [
  'new_tab',
  'new_incognito_window',
  'close_tab',
  'print',
  'find',
  'back',
  'forward',
  'reload',
  'hard_reload',
  'focus_address',
  'inspect',
  'prev_tab',
  'next_tab',
  'new_window',
  'zoom_in',
  'zoom_out',
  'zoom_reset',
  'select_tab_1',
  'select_tab_2',
  'select_tab_3',
  'select_tab_4',
  'select_tab_5',
  'select_tab_6',
  'select_tab_7',
  'select_tab_8',
  'select_last_tab',
] as const;
export type MenuActionId = (typeof MENU_ACTION_IDS)[number];
