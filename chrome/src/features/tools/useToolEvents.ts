// The window's side of its tool panels: what their events do, the find bar's opening and
// closing, and the toolbar that a panel it opened keeps shown.

import { useEffect } from 'react';

import type { WindowController } from '../../app/useWindowController';
import { seams } from '../../app/seams';
import { invoke, listen, listenToolEvent } from '../../shell/shell';
import { activeTab } from '../tabs/selectors';
import { hideToolPanel, openFindPanel } from './openPanel';
import { originHost, originOf, protectionOn } from './siteInfo';
import { readUrlPayload } from './toolData';

/** The tool a "tool://closed" payload names, or null. */
function closedTool(payload: unknown): string | null {
  const tool = typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>).tool : undefined;
  return typeof tool === 'string' ? tool : null;
}

export function useToolEvents({ state, actions, currentState, currentUi, contentRect, persistence }: WindowController): void {
  const { persistenceActions, currentBlockingOff } = persistence;

  useEffect(
    () =>
      seams.openFindBar.register((tabId) => {
        openFindPanel(contentRect.current, tabId);
        actions.setFindBarOpen(true);
      }),
    [actions, contentRect],
  );

  // The find bar belongs to the tab it was opened for.
  const activeId = state.activeId;
  useEffect(() => {
    if (currentUi().findBarOpen) {
      hideToolPanel('find');
      actions.setFindBarOpen(false);
    }
  }, [activeId, actions, currentUi]);

  useEffect(() => {
    const activeWebOrigin = () => {
      const tab = activeTab(currentState());
      return tab?.kind === 'web' ? { id: tab.id, origin: originOf(tab.url) } : null;
    };
    const stops = [
      listenToolEvent('saved://open', (payload) => {
        const url = readUrlPayload(payload);
        if (url !== null) {
          actions.navigate(url);
        }
      }),
      listenToolEvent('saved://remove', (payload) => {
        const url = readUrlPayload(payload);
        if (url !== null) {
          persistenceActions.removeSaved(url);
        }
      }),
      listenToolEvent('siteinfo://toggle', () => {
        const site = activeWebOrigin();
        if (!site || site.origin === '') {
          return;
        }
        const enabled = !protectionOn(site.origin, currentBlockingOff());
        persistenceActions.setBlockingOff(site.origin, !enabled);
        invoke('set_blocking_enabled', { id: site.id, origin: site.origin, enabled })
          .then(() => invoke('reload_tab', { id: site.id, hard: false }))
          .catch((error: unknown) => console.error('tracker blocking change failed', error));
      }),
      listenToolEvent('siteinfo://clear-data', () => {
        const site = activeWebOrigin();
        const host = site ? originHost(site.origin) : '';
        if (site && host !== '') {
          invoke('clear_site_data', { host, tabId: site.id }).catch(() => {});
        }
      }),
      listen('tool://closed', (payload) => {
        const tool = closedTool(payload);
        if (tool === null || tool !== currentUi().toolbarPanel) {
          return;
        }
        actions.setToolbarPanel(null);
        // The toolbar stays only when the focus came back to it.
        const toolbar = document.querySelector('.toolbar');
        const focusBack = document.hasFocus() && toolbar !== null && toolbar.contains(document.activeElement);
        if (!focusBack && activeTab(currentState())?.kind !== 'start') {
          actions.hideToolbar();
        }
      }),
    ];
    return () => stops.forEach((stop) => stop());
  }, [actions, currentState, currentUi, persistenceActions, currentBlockingOff]);
}
