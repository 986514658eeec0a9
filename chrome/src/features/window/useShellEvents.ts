// The shell's events for this window. Registered once; every handler reads the current state.

import { useEffect } from 'react';

import { listen } from '../../shell/shell';
import { readIdentity } from '../identity/identity';
import { readLifecycle } from '../tabs/lifecycle';
import { isMenuAction, type MenuAction } from './menuActions';
import type { WindowActions, WindowController } from './useWindowController';

function menuHandlers(actions: WindowActions): Record<MenuAction, () => void> {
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
  };
}

export function useShellEvents({ actions, currentUi }: WindowController): void {
  useEffect(() => {
    const onMenu = menuHandlers(actions);
    const stops = [
      listen<unknown>('tab://lifecycle', (payload) => {
        const event = readLifecycle(payload);
        if (event) {
          actions.applyLifecycle(event);
        }
      }),
      listen<unknown>('vessaro://identity', (payload) => {
        const identity = readIdentity(payload);
        if (identity) {
          actions.applyIdentity(identity);
        }
      }),
      listen<unknown>('tab://page-click', () => {
        if (currentUi().revealed) {
          actions.hideToolbar();
        }
      }),
      listen<unknown>('menu://action', (name) => {
        if (isMenuAction(name)) {
          onMenu[name]();
        }
      }),
      listen<unknown>('tab://open-new', (url) => {
        if (typeof url === 'string') {
          actions.openTab(url);
        }
      }),
      listen<unknown>('menu://tab-action', (id) => actions.applyTabMenuAction(id)),
      listen<unknown>('tab://adopt', (seed) => {
        const url = typeof seed === 'object' && seed !== null ? (seed as { url?: unknown }).url : undefined;
        if (typeof url === 'string') {
          actions.openTab(url);
        }
      }),
      listen<unknown>('tool://closed', (payload) => {
        if (typeof payload === 'object' && payload !== null && (payload as { tool?: unknown }).tool === 'find') {
          actions.setFindBarOpen(false);
        }
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, [actions, currentUi]);
}
