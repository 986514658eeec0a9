// The window's tab state and the operations on it.

import { useMemo } from 'react';

import { useMirroredReducer } from '../../lib/useMirroredReducer';
import { tabsReducer } from './reducer';
import { createTabActions, type TabActionDeps, type TabActions } from './tabActions';
import { initialChromeState, type ChromeState } from './types';

export interface TabsState {
  state: ChromeState;
  /** The current tab state, also for actions dispatched earlier in the same task. */
  currentState: () => ChromeState;
  tabActions: TabActions;
}

/** `deps` must keep their identity across renders, or the actions are made anew. */
export function useTabs({
  incognito,
  contentRect,
  toolbar,
  reloadFrame,
  remember,
}: Omit<TabActionDeps, 'dispatch' | 'currentState'>): TabsState {
  const [state, dispatch, currentState] = useMirroredReducer(tabsReducer, initialChromeState);
  const tabActions = useMemo(
    () => createTabActions({ dispatch, currentState, incognito, contentRect, toolbar, reloadFrame, remember }),
    [dispatch, currentState, incognito, contentRect, toolbar, reloadFrame, remember],
  );
  return { state, currentState, tabActions };
}
