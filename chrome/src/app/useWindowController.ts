// The browser window's controller, composed of the features' own state and operations: the
// tabs, the window's interface state, the recents, the identity and the theme it asks for, and
// the account.

import { useCallback, useMemo, useRef, type RefObject } from 'react';

import { useAccount, type AccountActions } from '../features/account/useAccount';
import { EMPTY_RECT } from '../features/content/contentBounds';
import { useIdentity } from '../features/identity/useIdentity';
import { usePickRelay, type PickRelay } from '../features/omnibox/pickRelay';
import { usePersistence, type PersistenceState } from '../features/persistence/usePersistence';
import { useRecents } from '../features/recents/useRecents';
import type { TabActions } from '../features/tabs/tabActions';
import type { ChromeState } from '../features/tabs/types';
import { useTabs } from '../features/tabs/useTabs';
import { useThemeRequest } from '../features/theme/useThemeRequest';
import { isIncognitoWindow, tearoffSeed } from '../features/window/tearoff';
import type { WindowUi } from '../features/window/uiState';
import { useWindowUi, type WindowUiActions } from '../features/window/useWindowUi';
import type { BrowserIdentity, ContentBounds } from '../shell/records';
import { invokeLogged } from '../shell/shell';

export interface WindowActions extends TabActions, Omit<WindowUiActions, 'reloadFrame'> {
  openIncognitoWindow: () => void;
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
  /** Hands the suggestion panel's picks to the omnibox while there is one. */
  omniboxPicks: PickRelay;
  /** The saved pages, the origins without tracker blocking and the restore offer. */
  persistence: PersistenceState;
  /** The sign-in card's completion and clearing the browser for the next user. */
  accountActions: AccountActions;
}

export function useWindowController(): WindowController {
  const incognito = isIncognitoWindow();
  const contentRect = useRef<ContentBounds>(EMPTY_RECT);
  const { ui, currentUi, uiActions } = useWindowUi();
  const omniboxPicks = usePickRelay();
  const { recents, remember, replaceRecents } = useRecents();
  const takeTheme = useThemeRequest();
  const { identity, applyIdentity: keepIdentity, forgetIdentity } = useIdentity(takeTheme);
  const toolbar = useMemo(
    () => ({ revealed: () => currentUi().revealed, reveal: uiActions.revealToolbar, hide: uiActions.hideToolbar }),
    [currentUi, uiActions],
  );
  const { state, currentState, tabActions } = useTabs({
    incognito,
    contentRect,
    toolbar,
    reloadFrame: uiActions.reloadFrame,
    remember,
  });

  const persistence = usePersistence({
    incognito,
    // A torn-off tab's window; a new empty window is seeded with no address and may offer.
    seeded: (tearoffSeed()?.url ?? '') !== '',
    state,
    recents,
    replaceRecents,
    restoreTabs: tabActions.restoreTabs,
  });

  const { takeIdentity, accountActions } = useAccount({
    currentState,
    tabActions,
    persistenceActions: persistence.persistenceActions,
    replaceRecents,
    forgetIdentity,
    takeTheme,
  });
  const applyIdentity = useCallback(
    (next: BrowserIdentity) => {
      keepIdentity(next);
      takeIdentity(next);
    },
    [keepIdentity, takeIdentity],
  );

  const actions = useMemo<WindowActions>(
    () => ({
      ...tabActions,
      revealToolbar: uiActions.revealToolbar,
      hideToolbar: uiActions.hideToolbar,
      setSuggestionsOpen: uiActions.setSuggestionsOpen,
      setFindBarOpen: uiActions.setFindBarOpen,
      setToolbarPanel: uiActions.setToolbarPanel,
      openIncognitoWindow: () => void invokeLogged('open_incognito_window', {}),
      applyIdentity,
    }),
    [tabActions, uiActions, applyIdentity],
  );

  return {
    state,
    ui,
    recents,
    identity,
    incognito,
    actions,
    currentState,
    currentUi,
    contentRect,
    omniboxPicks,
    persistence,
    accountActions,
  };
}
