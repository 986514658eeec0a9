// The window's interface state beside its tabs, with the operations on it.

import { useMemo } from 'react';

import { useMirroredReducer } from '../../lib/useMirroredReducer';
import { initialUi, uiReducer, type WindowUi } from './uiState';

export interface WindowUiActions {
  revealToolbar: () => void;
  hideToolbar: () => void;
  setSuggestionsOpen: (open: boolean) => void;
  setFindBarOpen: (open: boolean) => void;
  setToolbarPanel: (tool: string | null) => void;
  /** Loads a tab's inline frame again (only without the shell). */
  reloadFrame: (id: string) => void;
}

export interface WindowUiState {
  ui: WindowUi;
  /** The current interface state, also for actions dispatched earlier in the same task. */
  currentUi: () => WindowUi;
  uiActions: WindowUiActions;
}

export function useWindowUi(): WindowUiState {
  const [ui, dispatchUi, currentUi] = useMirroredReducer(uiReducer, initialUi);
  const uiActions = useMemo<WindowUiActions>(
    () => ({
      revealToolbar: () => dispatchUi({ type: 'revealToolbar' }),
      hideToolbar: () => dispatchUi({ type: 'hideToolbar' }),
      setSuggestionsOpen: (open) => dispatchUi({ type: 'suggestionsOpen', open }),
      setFindBarOpen: (open) => dispatchUi({ type: 'findBarOpen', open }),
      setToolbarPanel: (tool) => dispatchUi({ type: 'toolbarPanel', tool }),
      reloadFrame: (id) => dispatchUi({ type: 'reloadFrame', id }),
    }),
    [dispatchUi],
  );
  return { ui, currentUi, uiActions };
}
