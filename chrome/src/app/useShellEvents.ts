// The shell's events for this window. Registered once; every handler reads the current state.

import { useEffect } from 'react';

import { readIdentity } from '../features/identity/identity';
import { readTabIcon } from '../features/tabs/icon';
import { readLifecycle } from '../features/tabs/lifecycle';
import { readAdoptSeed } from '../features/tabs/tabTransfer';
import { readTabUrl } from '../features/tabs/tabUrl';
import { isMenuAction } from '../features/window/menuActions';
import type { MenuActionId } from '../shell/messages.generated';
import { invokeLogged, listen } from '../shell/shell';
import type { WindowActions, WindowController } from './useWindowController';

function menuHandlers(actions: WindowActions): Record<MenuActionId, () => void> {
  return {
    new_tab: () => actions.openTab(),
    new_incognito_window: actions.openIncognitoWindow,
    close_tab: actions.closeActiveTab,
    back: actions.back,
    forward: actions.forward,
    reload: () => actions.reload(false),
    hard_reload: () => actions.reload(true),
    focus_address: actions.revealToolbar,
    print: actions.print,
    find: actions.find,
    inspect: actions.openDevtools,
    next_tab: () => actions.cycleTabs(1),
    prev_tab: () => actions.cycleTabs(-1),
    new_window: () => void invokeLogged('open_window', { url: '', title: null }),
    zoom_in: () => actions.zoom('in'),
    zoom_out: () => actions.zoom('out'),
    zoom_reset: () => actions.zoom('reset'),
    select_tab_1: () => actions.selectTabAt(1),
    select_tab_2: () => actions.selectTabAt(2),
    select_tab_3: () => actions.selectTabAt(3),
    select_tab_4: () => actions.selectTabAt(4),
    select_tab_5: () => actions.selectTabAt(5),
    select_tab_6: () => actions.selectTabAt(6),
    select_tab_7: () => actions.selectTabAt(7),
    select_tab_8: () => actions.selectTabAt(8),
    select_last_tab: () => actions.selectTabAt(9),
  };
}

/** The tool a "tool://closed" payload names, or null. */
function closedTool(payload: unknown): string | null {
  const tool = typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>).tool : undefined;
  return typeof tool === 'string' ? tool : null;
}

export function useShellEvents({ actions, currentUi }: WindowController): void {
  useEffect(() => {
    const onMenu = menuHandlers(actions);
    const stops = [
      listen('tab://lifecycle', (payload) => {
        const event = readLifecycle(payload);
        if (event) {
          actions.applyLifecycle(event);
        }
      }),
      listen('tab://icon', (payload) => {
        const event = readTabIcon(payload);
        if (event) {
          actions.applyIcon(event);
        }
      }),
      listen('tab://url', (payload) => {
        const event = readTabUrl(payload);
        if (event) {
          actions.applyUrl(event);
        }
      }),
      listen('vessaro://identity', (payload) => {
        const identity = readIdentity(payload);
        if (identity) {
          actions.applyIdentity(identity);
        }
      }),
      listen('tab://page-click', () => {
        if (currentUi().revealed) {
          actions.hideToolbar();
        }
      }),
      listen('menu://action', (name) => {
        if (isMenuAction(name)) {
          onMenu[name]();
        }
      }),
      listen('tab://open-new', (url) => {
        if (typeof url === 'string') {
          actions.openPageTab(url);
        }
      }),
      listen('tab://open-background', (url) => {
        if (typeof url === 'string') {
          actions.openPageTab(url, true);
        }
      }),
      listen('tab://open-window', (url) => {
        if (typeof url === 'string') {
          actions.openPageWindow(url);
        }
      }),
      listen('menu://tab-action', (id) => actions.applyTabMenuAction(id)),
      listen('tab://adopt', (payload) => {
        const seed = readAdoptSeed(payload);
        if (seed) {
          actions.openTab(seed.url);
        }
      }),
      listen('tool://closed', (payload) => {
        if (closedTool(payload) === 'find') {
          actions.setFindBarOpen(false);
        }
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, [actions, currentUi]);
}
