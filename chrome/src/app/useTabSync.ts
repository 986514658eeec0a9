// Keeps the shell and the window in step with the tab state: the visible web view, the page
// dismiss watch, the toolbar's hiding after a load, the window title and the overscroll colour.

import { useEffect } from 'react';

import { activeTab, shownWebTab, tabIds, windowTitle } from '../features/tabs/selectors';
import { useTheme } from '../features/theme/ThemeProvider';
import { overscrollColor } from '../features/theme/tokens';
import { currentWindow, inShell, invokeLogged, invokeQuiet, windowLabel } from '../shell/shell';
import type { WindowController } from './useWindowController';

export function useTabSync({ state, ui, incognito, actions, currentState, currentUi, contentRect }: WindowController): void {
  const active = activeTab(state);
  const ids = tabIds(state);
  const idsKey = ids.join(' ');

  // The shell shows the active tab's web view and parks the others. A tab whose load failed is
  // parked too: its web view would cover the error page drawn in the content area.
  const failed = active?.kind === 'web' && shownWebTab(state) === undefined;
  useEffect(() => {
    const current = currentState();
    if (current.activeId !== null) {
      const shown = failed ? '' : current.activeId;
      void invokeLogged('show_tab', { id: shown, ids: tabIds(current), bounds: contentRect.current });
    }
  }, [state.activeId, idsKey, failed, currentState, contentRect]);

  // Clicks in the page dismiss the toolbar while it is revealed over a web tab.
  const armedId = ui.revealed && active?.kind === 'web' ? active.id : null;
  useEffect(() => {
    if (armedId === null) {
      return;
    }
    invokeQuiet('arm_page_dismiss', { id: armedId });
    return () => invokeQuiet('disarm_page_dismiss', {});
  }, [armedId]);

  // A finished load (or a start tab giving way to a loaded page) hides the toolbar.
  const kind = active?.kind;
  const status = active?.status;
  useEffect(() => {
    if (kind === 'web' && status === 'ready' && currentUi().revealed) {
      actions.hideToolbar();
    }
  }, [kind, status, actions, currentUi]);

  // A failed load opens the address row, focused, beside the error page: the address can be
  // corrected, or tried again.
  const failedId = kind === 'web' && status === 'error' ? (active?.id ?? null) : null;
  useEffect(() => {
    if (failedId !== null && !currentUi().revealed) {
      actions.revealToolbar();
    }
  }, [failedId, actions, currentUi]);

  // A start tab shows its address row with the focus in it, whenever it becomes the active tab.
  const startId = kind === 'start' ? active?.id : undefined;
  useEffect(() => {
    if (startId !== undefined && !currentUi().revealed) {
      actions.revealToolbar();
    }
  }, [startId, actions, currentUi]);

  // A private window keeps saying so while it shows no page title.
  const title = windowTitle(state, incognito ? 'Vessaro Private' : 'Vessaro');
  useEffect(() => {
    if (inShell()) {
      currentWindow.setTitle(title).catch(() => {});
    } else {
      document.title = title;
    }
  }, [title]);

  const { mode, mood } = useTheme();
  useEffect(() => {
    invokeQuiet('set_overscroll_color', {
      chrome: windowLabel(),
      color: overscrollColor(mode, mood),
      ids: idsKey === '' ? [] : idsKey.split(' '),
    });
  }, [mode, mood, idsKey]);
}
