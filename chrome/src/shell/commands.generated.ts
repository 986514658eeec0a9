// Generated from the native command table (`vessaro-typings`); do not edit.
// CTest checks that it matches the table; regenerate with `make typings`.

import type { ContentBounds, CtxMenuItem, CursorScreen, TabDropTarget, WindowInfo } from './records';

export interface GeneratedCommands {
  create_tab: {
    args: {
      chrome: string;
      id: string;
      url: string;
      bounds: ContentBounds;
      incognito: boolean;
    };
    result: null;
  };
  navigate_tab: {
    args: {
      id: string;
      url: string;
    };
    result: null;
  };
  go_back: {
    args: {
      id: string;
    };
    result: null;
  };
  go_forward: {
    args: {
      id: string;
    };
    result: null;
  };
  reload_tab: {
    args: {
      id: string;
      hard: boolean;
    };
    result: null;
  };
  zoom_tab: {
    args: {
      id: string;
      change: string;
    };
    result: null;
  };
  focus_tab: {
    args: {
      id: string;
    };
    result: null;
  };
  open_devtools: {
    args: {
      id: string;
    };
    result: null;
  };
  show_tab: {
    args: {
      id: string;
      ids: string[];
      bounds: ContentBounds;
    };
    result: null;
  };
  set_content_bounds: {
    args: {
      activeId: string;
      bounds: ContentBounds;
    };
    result: null;
  };
  close_tab: {
    args: {
      id: string;
    };
    result: null;
  };
  arm_page_dismiss: {
    args: {
      id: string;
    };
    result: null;
  };
  disarm_page_dismiss: {
    args: {};
    result: null;
  };
  shell_oauth: {
    args: {
      owner: string;
      authUrl: string;
      scheme: string;
    };
    result: null;
  };
  open_window: {
    args: {
      url: string;
      title?: string | null;
    };
    result: null;
  };
  open_incognito_window: {
    args: {};
    result: null;
  };
  list_other_windows: {
    args: {
      current: string;
    };
    result: WindowInfo[];
  };
  resolve_tab_drop: {
    args: {
      sourceLabel: string;
      cursorScreen?: CursorScreen | null;
    };
    result: TabDropTarget | null;
  };
  reattach_tab: {
    args: {
      targetLabel: string;
      url: string;
      title?: string | null;
    };
    result: null;
  };
  popup_tab_menu: {
    args: {
      chrome: string;
      items: CtxMenuItem[];
    };
    result: null;
  };
  show_omnibox_overlay: {
    args: {
      owner: string;
      x: number;
      y: number;
      width: number;
      height: number;
    };
    result: null;
  };
  resize_omnibox_overlay: {
    args: {
      owner: string;
      width: number;
      height: number;
    };
    result: null;
  };
  hide_omnibox_overlay: {
    args: {
      owner: string;
    };
    result: null;
  };
  omnibox_render: {
    args: {
      owner: string;
      payload: unknown;
    };
    result: null;
  };
  omnibox_pick: {
    args: {
      owner: string;
      index: number;
    };
    result: null;
  };
  show_menu_overlay: {
    args: {
      owner: string;
      x: number;
      y: number;
      width: number;
      height: number;
    };
    result: null;
  };
  hide_menu_overlay: {
    args: {
      owner: string;
    };
    result: null;
  };
  menu_render: {
    args: {
      owner: string;
      payload: unknown;
    };
    result: null;
  };
  menu_pick: {
    args: {
      owner: string;
      index: number;
    };
    result: null;
  };
  show_tool_overlay: {
    args: {
      tool: string;
      owner: string;
      x: number;
      y: number;
      width: number;
      height: number;
      focusable: boolean;
      data?: unknown;
    };
    result: null;
  };
  resize_tool_overlay: {
    args: {
      tool: string;
      owner: string;
      x: number;
      y: number;
      width: number;
      height: number;
    };
    result: null;
  };
  hide_tool_overlay: {
    args: {
      tool: string;
      owner: string;
    };
    result: null;
  };
  tool_emit: {
    args: {
      owner: string;
      event: string;
      payload: unknown;
    };
    result: null;
  };
  find_in_tab: {
    args: {
      tabId: string;
      query: string;
      forward: boolean;
      matchCase: boolean;
    };
    result: null;
  };
  print_tab: {
    args: {
      tabId: string;
    };
    result: null;
  };
  open_external: {
    args: {
      url: string;
    };
    result: null;
  };
  set_tab_session: {
    args: {
      id: string;
      token?: string | null;
    };
    result: null;
  };
  preconnect: {
    args: {
      url: string;
    };
    result: null;
  };
  set_overscroll_color: {
    args: {
      chrome: string;
      color: string;
      ids: string[];
    };
    result: null;
  };
  set_blocking_enabled: {
    args: {
      id: string;
      origin: string;
      enabled: boolean;
    };
    result: null;
  };
  get_blocking_enabled: {
    args: {
      origin: string;
    };
    result: boolean;
  };
  set_blocking_disabled_origins: {
    args: {
      origins: string[];
    };
    result: null;
  };
  clear_site_data: {
    args: {
      host: string;
      tabId?: string | null;
    };
    result: null;
  };
  wipe_web_data: {
    args: {};
    result: null;
  };
  telemetry_record: {
    args: {
      kind: string;
      data: unknown;
    };
    result: null;
  };
  telemetry_peek: {
    args: {
      limit: number;
    };
    result: string[];
  };
  telemetry_ack: {
    args: {
      ids: number[];
    };
    result: null;
  };
  store_get: {
    args: {
      key: string;
    };
    result: string | null;
  };
  store_set: {
    args: {
      key: string;
      value: string;
    };
    result: null;
  };
}
