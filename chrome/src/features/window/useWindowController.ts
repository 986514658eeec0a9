// The browser window's controller: its tab state, its interface state and every operation the
// strip, the toolbar, the menus, the shortcuts and the shell's events perform on them.

import { useMemo, useRef, useState, type RefObject } from 'react';

import { normalizeInput } from '../address/address';
import { pushRecent } from '../recents/recents';
import { currentWindow, inShell, invokeLogged, invokeQuiet, windowLabel, type ContentBounds } from '../../shell/shell';
import { navigationPatch, startTab, webTab } from '../tabs/factories';
import { lifecyclePatch } from '../tabs/lifecycle';
import { tabsReducer } from '../tabs/reducer';
import { activeTab, activeWebTab, cycleTarget } from '../tabs/selectors';
import { initialChromeState, type ChromeState } from '../tabs/types';
import { EMPTY_RECT } from '../content/contentBounds';
import { identityTheme, nextIdentity } from '../identity/identity';
import type { BrowserIdentity, LifecyclePayload } from '../../shell/records';
import { useTheme } from '../theme/ThemeProvider';
import { openFindBar, provisionLoadedTab, saveSessionBeforeWindowCloses } from './extensionPoints';
import { createTabTransfer, type TabTransfer } from './tabTransfer';
import { isIncognitoWindow } from './tearoff';
import { initialUi, uiReducer, type WindowUi } from './uiState';
import { useMirroredReducer } from './useMirroredReducer';

export interface WindowActions extends TabTransfer {
  /** Opens a start tab without input, else a web tab with the normalised input. */
  openTab: (input?: string) => void;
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
  openIncognitoWindow: () => void;
  revealToolbar: () => void;
  hideToolbar: () => void;
  setSuggestionsOpen: (open: boolean) => void;
  setFindBarOpen: (open: boolean) => void;
  applyLifecycle: (event: LifecyclePayload) => void;
  /** Keeps the identity a service page handed over and takes the theme it asks for. */
  applyIdentity: (identity: BrowserIdentity) => void;
}

export interface WindowController {
  state: ChromeState;
  ui: WindowUi;
  recents: string[];
  /** The latest identity from the service's pages; null until one arrives. */
  identity: BrowserIdentity | null;
  incognito: boolean;
  actions: WindowActions;
  /** The current tab state, also for actions dispatched earlier in the same task. */
  currentState: () => ChromeState;
  currentUi: () => WindowUi;
  /** The last measured content area. */
  contentRect: RefObject<ContentBounds>;
}

export function useWindowController(): WindowController {
  const [state, dispatch, currentState] = useMirroredReducer(tabsReducer, initialChromeState);
  const [ui, dispatchUi, currentUi] = useMirroredReducer(uiReducer, initialUi);
  const [recents, setRecents] = useState<string[]>([]);
  const [identity, setIdentity] = useState<BrowserIdentity | null>(null);
  const { setMode, setMood } = useTheme();
  const contentRect = useRef<ContentBounds>(EMPTY_RECT);
  const incognito = isIncognitoWindow();

  const actions = useMemo<WindowActions>(() => {
    const remember = (url: string) => setRecents((list) => pushRecent(list, url));

    const createTab = (id: string, url: string) =>
      invokeLogged(
        'create_tab',
        { chrome: windowLabel(), id, url, bounds: contentRect.current, incognito: isIncognitoWindow() },
        'create_tab failed',
      );

    const revealToolbar = () => dispatchUi({ type: 'revealToolbar' });
    const hideToolbar = () => dispatchUi({ type: 'hideToolbar' });

    const openTab = (input?: string) => {
      const url = input === undefined ? '' : normalizeInput(input);
      if (url === '') {
        dispatch({ type: 'open', tab: startTab() });
        revealToolbar();
        return;
      }
      const tab = webTab(url);
      dispatch({ type: 'open', tab });
      remember(url);
      void createTab(tab.id, url);
    };

    const activateTab = (id: string) => dispatch({ type: 'activate', id });

    const closeTab = (id: string) => {
      const current = currentState();
      if (!current.tabs.some((tab) => tab.id === id)) {
        return;
      }
      if (current.tabs.length === 1) {
        saveSessionBeforeWindowCloses(current, isIncognitoWindow());
        invokeQuiet('close_tab', { id });
        currentWindow.close().catch(() => dispatch({ type: 'close', id }));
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
      activateTab,
      closeTab,
      revealToolbar,
      hideToolbar,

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
        dispatch({ type: 'update', id: tab.id, patch: navigationPatch(url) });
        remember(url);
        if (tab.kind === 'start') {
          void createTab(tab.id, url);
        } else {
          void invokeLogged('navigate_tab', { id: tab.id, url });
        }
      },

      clickTab: (id) => {
        if (currentState().activeId !== id) {
          activateTab(id);
        } else if (currentUi().revealed) {
          hideToolbar();
          invokeQuiet('hide_omnibox_overlay', { owner: windowLabel() });
        } else {
          revealToolbar();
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
        dispatch({ type: 'update', id, patch: { status: 'loading', error: undefined } });
        if (!inShell()) {
          dispatchUi({ type: 'reloadFrame', id });
        } else if (tab.status === 'error') {
          // A failed load leaves nothing in the web view to reload (its history holds at most
          // the page before), so the failed address is loaded again.
          void invokeLogged('navigate_tab', { id, url: tab.url });
        } else {
          void invokeLogged('reload_tab', { id, hard });
        }
      },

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
      find: withActiveWebTab(openFindBar),
      openIncognitoWindow: () => void invokeLogged('open_incognito_window', {}),

      setSuggestionsOpen: (open) => dispatchUi({ type: 'suggestionsOpen', open }),
      setFindBarOpen: (open) => dispatchUi({ type: 'findBarOpen', open }),

      applyLifecycle: (event) => {
        if (!currentState().tabs.some((tab) => tab.id === event.tabId)) {
          return;
        }
        dispatch({ type: 'update', id: event.tabId, patch: lifecyclePatch(event) });
        if (event.phase === 'ready') {
          provisionLoadedTab(event.tabId);
        } else if (event.phase !== 'error' && event.url) {
          remember(event.url);
        }
      },

      applyIdentity: (next) => {
        setIdentity((previous) => nextIdentity(previous, next));
        const theme = identityTheme(next);
        if (theme.mood) {
          setMood(theme.mood);
        }
        if (theme.mode) {
          setMode(theme.mode);
        }
      },
    };
  }, [dispatch, dispatchUi, currentState, currentUi, setMode, setMood]);

  return { state, ui, recents, identity, incognito, actions, currentState, currentUi, contentRect };
}
