// Every operation on the window's tabs: opening, navigating, activating, closing, reloading,
// the page commands, lifecycle reports and moving tabs to other windows. They read the state
// as it is when they run, so handlers registered once can hold them.

import type { RefObject } from 'react';

import { seams } from '../../app/seams';
import type { ContentBounds, LifecyclePayload, TabIconPayload, TabUrlPayload } from '../../shell/records';
import { currentWindow, inShell, invokeLogged, invokeQuiet, windowLabel } from '../../shell/shell';
import { normalizeInput, pageOpenedUrl } from '../address/address';
import { navigationPatch, startTab, webTab } from './factories';
import { iconPatch } from './icon';
import { lifecyclePatch } from './lifecycle';
import type { TabsAction } from './reducer';
import { activeTab, activeWebTab, cycleTarget, tabAtPlace } from './selectors';
import { createTabTransfer, type TabTransfer } from './tabTransfer';
import { tabUrlPatch } from './tabUrl';
import type { ChromeState, ChromeTab, TabGroup } from './types';

/** How long a closing window waits for its session to be written. */
export const SESSION_WRITE_WAIT_MS = 1000;

export interface TabActions extends TabTransfer {
  /**
   * Opens a start tab without input, else a web tab with the normalised input; with `id`, the
   * tab the shell built ahead for that address, which it then shows.
   */
  openTab: (input?: string, id?: string) => void;
  /**
   * Opens a web tab for an address a page asked for, unchanged, if a page may open it; behind
   * the active tab for a link the user opened in the background.
   */
  openPageTab: (url: string, background?: boolean) => void;
  /** Opens a page's link in a new window, if a page may open it. */
  openPageWindow: (url: string) => void;
  /** Activates the tab at a place in the strip (see tabAtPlace). */
  selectTabAt: (place: number) => void;
  /** Zooms the active web tab's page one step, or back to its own size. */
  zoom: (change: 'in' | 'out' | 'reset') => void;
  /** Gives the active web tab's page the keyboard focus. */
  focusPage: () => void;
  /** Loads the normalised input in the active tab (or opens a tab when none is active). */
  navigate: (input: string) => void;
  activateTab: (id: string) => void;
  /** A click on a tab: activates it, or toggles the toolbar when it is already active. */
  clickTab: (id: string) => void;
  closeTab: (id: string) => void;
  closeActiveTab: () => void;
  cycleTabs: (step: 1 | -1) => void;
  reload: (hard: boolean) => void;
  back: () => void;
  forward: () => void;
  openDevtools: () => void;
  print: () => void;
  find: () => void;
  applyLifecycle: (event: LifecyclePayload) => void;
  applyIcon: (event: TabIconPayload) => void;
  /** Follows a tab's address; the page the user just asked for takes the keyboard focus once it commits. */
  applyUrl: (event: TabUrlPayload) => void;
  /** The user is back in the address field: the page the user asked for no longer takes the focus. */
  keepKeyboardFocus: () => void;
  /**
   * Adds restored tabs. Only the active one gets a web view now; the others get theirs when
   * first activated, navigated or reloaded.
   */
  restoreTabs: (restored: { tabs: ChromeTab[]; groups: TabGroup[]; activeId: string | null }) => void;
}

/** What the tab operations need of the rest of the window. */
export interface TabActionDeps {
  dispatch: (action: TabsAction) => void;
  currentState: () => ChromeState;
  incognito: boolean;
  /** The last measured content area, where a new tab's web view goes. */
  contentRect: RefObject<ContentBounds>;
  toolbar: {
    revealed: () => boolean;
    reveal: () => void;
    hide: () => void;
  };
  /** Loads a tab's inline frame again (only without the shell). */
  reloadFrame: (id: string) => void;
  /** Puts an address at the front of the recents. */
  remember: (url: string) => void;
}

export function createTabActions({
  dispatch,
  currentState,
  incognito,
  contentRect,
  toolbar,
  reloadFrame,
  remember,
}: TabActionDeps): TabActions {
  const createTab = (id: string, url: string) =>
    invokeLogged(
      'create_tab',
      { chrome: windowLabel(), id, url, bounds: contentRect.current, incognito },
      'create_tab failed',
    );

  const openWebTab = (url: string, background = false, id?: string) => {
    const tab = webTab(url, id);
    dispatch({ type: 'open', tab, background });
    remember(url);
    void createTab(tab.id, url);
  };

  const openTab = (input?: string, id?: string) => {
    const url = input === undefined ? '' : normalizeInput(input);
    if (url === '') {
      dispatch({ type: 'open', tab: startTab() });
      toolbar.reveal();
      return;
    }
    openWebTab(url, false, id);
  };

  // Restored web tabs that have no web view yet.
  const waiting = new Set<string>();

  /** Gives a restored tab its web view, loading `url`; false when it has one already. */
  const wake = (id: string, url: string): boolean => {
    if (!waiting.delete(id)) {
      return false;
    }
    dispatch({ type: 'update', id, patch: { status: 'loading', error: undefined } });
    void createTab(id, url);
    return true;
  };

  const openPageTab = (url: string, background = false) => {
    const openable = pageOpenedUrl(url);
    if (openable !== '') {
      openWebTab(openable, background);
    }
  };

  // The tab whose page takes the keyboard focus when its navigation commits: the user asked
  // for it from the chrome and has not gone back to typing since.
  let focusOnCommit: string | null = null;

  const activateTab = (id: string) => {
    focusOnCommit = null;
    const tab = currentState().tabs.find((candidate) => candidate.id === id);
    if (tab) {
      wake(id, tab.url);
    }
    dispatch({ type: 'activate', id });
  };

  const closeTab = (id: string) => {
    const current = currentState();
    if (!current.tabs.some((tab) => tab.id === id)) {
      return;
    }
    waiting.delete(id);
    if (current.tabs.length === 1) {
      // The window closes once its session is written, or after a second at most: closing
      // the last window ends the program, which would lose a write still on its way.
      const written = seams.saveSessionBeforeWindowCloses.callAndWait(SESSION_WRITE_WAIT_MS, current, incognito);
      invokeQuiet('close_tab', { id });
      void written.then(() => currentWindow.close().catch(() => dispatch({ type: 'close', id })));
      return;
    }
    dispatch({ type: 'close', id });
    void invokeLogged('close_tab', { id });
  };

  const withActiveWebTab = (act: (id: string) => void) => () => {
    const tab = activeWebTab(currentState());
    if (tab) {
      act(tab.id);
    }
  };

  const transfer = createTabTransfer({ currentState, removeTab: (id) => dispatch({ type: 'close', id }) });

  return {
    ...transfer,
    openTab,
    openPageTab,
    activateTab,
    closeTab,

    navigate: (input) => {
      const tab = activeTab(currentState());
      if (!tab) {
        openTab(input);
        return;
      }
      const url = normalizeInput(input);
      if (url === '') {
        return;
      }
      const asleep = waiting.delete(tab.id);
      dispatch({ type: 'update', id: tab.id, patch: navigationPatch(url) });
      focusOnCommit = tab.id;
      remember(url);
      if (tab.kind === 'start' || asleep) {
        void createTab(tab.id, url);
      } else {
        void invokeLogged('navigate_tab', { id: tab.id, url });
      }
    },

    clickTab: (id) => {
      if (currentState().activeId !== id) {
        activateTab(id);
      } else if (toolbar.revealed() && activeTab(currentState())?.kind !== 'start') {
        toolbar.hide();
        invokeQuiet('hide_omnibox_overlay', { owner: windowLabel() });
      } else {
        toolbar.reveal();
      }
    },

    closeActiveTab: () => {
      const id = currentState().activeId;
      if (id !== null) {
        closeTab(id);
      }
    },

    cycleTabs: (step) => {
      const id = cycleTarget(currentState(), step);
      if (id !== null) {
        activateTab(id);
      }
    },

    reload: (hard) => {
      const tab = activeWebTab(currentState());
      if (!tab) {
        return;
      }
      const { id } = tab;
      if (wake(id, tab.url)) {
        return;
      }
      dispatch({ type: 'update', id, patch: { status: 'loading', error: undefined } });
      if (!inShell()) {
        reloadFrame(id);
      } else if (tab.status === 'error') {
        // A failed load leaves nothing in the web view to reload (its history holds at most
        // the page before), so the failed address is loaded again.
        void invokeLogged('navigate_tab', { id, url: tab.url });
      } else {
        void invokeLogged('reload_tab', { id, hard });
      }
    },

    openPageWindow: (url) => {
      const openable = pageOpenedUrl(url);
      if (openable !== '') {
        void invokeLogged('open_window', { url: openable, title: null });
      }
    },

    selectTabAt: (place) => {
      const id = tabAtPlace(currentState(), place);
      if (id !== null) {
        activateTab(id);
      }
    },

    zoom: (change) => withActiveWebTab((id) => void invokeLogged('zoom_tab', { id, change }))(),
    focusPage: withActiveWebTab((id) => void invokeLogged('focus_tab', { id })),

    back: withActiveWebTab((id) => void invokeLogged('go_back', { id })),
    forward: withActiveWebTab((id) => void invokeLogged('go_forward', { id })),
    openDevtools: withActiveWebTab((id) => void invokeLogged('open_devtools', { id })),
    print: withActiveWebTab((tabId) => {
      if (inShell()) {
        invokeQuiet('print_tab', { tabId });
      } else {
        window.print();
      }
    }),
    find: withActiveWebTab((tabId) => seams.openFindBar.call(tabId)),

    applyLifecycle: (event) => {
      if (!currentState().tabs.some((tab) => tab.id === event.tabId)) {
        return;
      }
      dispatch({ type: 'update', id: event.tabId, patch: lifecyclePatch(event) });
      if (event.phase === 'error' && focusOnCommit === event.tabId) {
        focusOnCommit = null;
      }
      if (event.phase === 'ready') {
        seams.provisionLoadedTab.call(event.tabId);
      } else if (event.phase !== 'error' && event.url) {
        remember(event.url);
      }
    },

    applyUrl: (event) => {
      const current = currentState();
      const tab = current.tabs.find((t) => t.id === event.tabId);
      const patch = tab ? tabUrlPatch(tab, event) : null;
      if (patch) {
        dispatch({ type: 'update', id: event.tabId, patch });
      }
      if (tab && focusOnCommit === event.tabId) {
        focusOnCommit = null;
        if (current.activeId === event.tabId) {
          invokeQuiet('focus_tab', { id: event.tabId });
        }
      }
    },

    keepKeyboardFocus: () => {
      focusOnCommit = null;
    },

    restoreTabs: (restored) => {
      dispatch({ type: 'restore', ...restored });
      const active = currentState().activeId;
      for (const tab of restored.tabs) {
        if (tab.id === active) {
          void invokeLogged(
            'create_tab',
            { chrome: windowLabel(), id: tab.id, url: tab.url, bounds: contentRect.current, incognito },
            'restore create_tab failed',
          );
        } else {
          waiting.add(tab.id);
        }
      }
    },

    applyIcon: (event) => {
      if (currentState().tabs.some((tab) => tab.id === event.tabId)) {
        dispatch({ type: 'update', id: event.tabId, patch: iconPatch(event) });
      }
    },
  };
}
