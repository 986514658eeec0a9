// The keyboard shortcuts while the chrome's web view has the focus.

import { useEffect } from 'react';

import { shortcutFor, type ShortcutAction } from '../features/window/shortcuts';
import type { WindowActions } from './useWindowController';

function shortcutHandlers(actions: WindowActions): Record<ShortcutAction, () => void> {
  return {
    newTab: () => actions.openTab(),
    closeTab: actions.closeActiveTab,
    focusAddress: actions.revealToolbar,
    back: actions.back,
    forward: actions.forward,
    devtools: actions.openDevtools,
    nextTab: () => actions.cycleTabs(1),
    prevTab: () => actions.cycleTabs(-1),
  };
}

export function useShortcuts(actions: WindowActions): void {
  useEffect(() => {
    const handlers = shortcutHandlers(actions);
    const onKeyDown = (event: KeyboardEvent) => {
      const action = shortcutFor(event);
      if (action) {
        event.preventDefault();
        handlers[action]();
      }
    };
    document.addEventListener('keydown', onKeyDown);
    return () => document.removeEventListener('keydown', onKeyDown);
  }, [actions]);
}
