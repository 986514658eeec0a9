// The account in a browser window: the session token's hand-off to the service's tabs (on a
// new identity and whenever a tab is ready), the sign-in card's completion, and clearing the
// browser for the next user (from this window, or when another window asks).

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { seams } from '../../app/seams';
import { flushJournal } from '../diagnostics/journalFlush';
import { account } from '../../service/account';
import { serviceConfig } from '../../service/config';
import type { BrowserIdentity } from '../../shell/records';
import { currentWindow, inShell, invoke, listenToolEvent, windowLabel } from '../../shell/shell';
import type { PersistenceActions } from '../persistence/usePersistence';
import type { TabActions } from '../tabs/tabActions';
import type { ChromeState } from '../tabs/types';
import { DEFAULT_MOOD } from '../theme/moods';
import type { ThemeRequest } from '../theme/useThemeRequest';
import { AccountSession } from './accountSession';
import type { SignInMethod } from './lastMethod';
import { clearBrowserForNextUser, clearThisWindow, type ClearSteps } from './reset';

/** The event that asks every other browser window to clear itself and close. */
export const RESET_EVENT = 'account://reset';
/** How long the clearing waits for the cloud copy to be emptied. */
export const CLOUD_CLEAR_WAIT_MS = 20_000;

/** What the sign-in card hands over when it completes. */
export interface SignInCompletion {
  method: SignInMethod;
  idToken: string | null;
  email: string;
  userId: string | null;
  name: string | null;
  /** Whether the sign-in went through the account's primary email after a personal one. */
  personalEmail: boolean;
}

export interface AccountActions {
  /** The sign-in card completed: with a user id, the service's tabs are signed in. */
  completeSignIn: (completion: SignInCompletion) => Promise<void>;
  /** Clears the browser for the next user: every window, the sign-in, the web data, the store. */
  clearForNextUser: () => Promise<void>;
}

export interface AccountDeps {
  currentState: () => ChromeState;
  tabActions: Pick<TabActions, 'openTab' | 'restoreTabs'>;
  persistenceActions: Pick<PersistenceActions, 'markClearing' | 'reset' | 'forgetLists'>;
  replaceRecents: (list: string[]) => void;
  forgetIdentity: () => void;
  takeTheme: (request: ThemeRequest) => void;
}

export interface AccountState {
  /** Hands a new identity's session token on (after the identity itself was kept). */
  takeIdentity: (identity: BrowserIdentity) => void;
  accountActions: AccountActions;
}

function setTabSession(id: string, token: string): void {
  if (inShell()) {
    // Failures are ignored, and never written anywhere: the arguments hold the token.
    invoke('set_tab_session', { id, token }).catch(() => {});
  }
}

async function tellOtherWindows(): Promise<void> {
  if (!inShell()) {
    return;
  }
  const others = await invoke('list_other_windows', { current: windowLabel() });
  for (const other of others) {
    await invoke('tool_emit', { owner: other.label, event: RESET_EVENT, payload: null }).catch(() => {});
  }
}

export function useAccount({ currentState, tabActions, persistenceActions, replaceRecents, forgetIdentity, takeTheme }: AccountDeps): AccountState {
  // One session for the window's life: its token outlives the window's re-renders.
  const latest = useRef({ currentState, tabActions });
  latest.current = { currentState, tabActions };
  const [session] = useState(
    () =>
      new AccountSession({
        client: account,
        config: serviceConfig,
        tabs: () => latest.current.currentState().tabs,
        setTabSession,
        openTab: (url) => latest.current.tabActions.openTab(url),
        loadCloudState: (uid) => seams.loadCloudState.call(uid),
      }),
  );

  useEffect(() => seams.provisionLoadedTab.register((tabId) => session.tabReady(tabId)), [session]);

  const clearing = useRef(false);

  const windowSteps = useMemo<Pick<ClearSteps, 'markClearing' | 'closeWindow' | 'clearWindow'>>(
    () => ({
      markClearing: () => persistenceActions.markClearing(),
      closeWindow: inShell() ? () => currentWindow.close().then(() => {}) : null,
      clearWindow: () => {
        tabActions.restoreTabs({ tabs: [], groups: [], activeId: null });
        persistenceActions.forgetLists();
        replaceRecents([]);
        forgetIdentity();
        takeTheme({ mood: DEFAULT_MOOD });
        session.forget();
        tabActions.openTab();
        clearing.current = false;
      },
    }),
    [persistenceActions, tabActions, replaceRecents, forgetIdentity, takeTheme, session],
  );

  useEffect(
    () =>
      listenToolEvent(RESET_EVENT, () => {
        if (!clearing.current) {
          clearing.current = true;
          void clearThisWindow(windowSteps);
        }
      }),
    [windowSteps],
  );

  const clearForNextUser = useCallback(async () => {
    if (clearing.current) {
      return;
    }
    clearing.current = true;
    await clearBrowserForNextUser({
      ...windowSteps,
      tellOtherWindows,
      clearCloud: () => seams.clearCloudCopy.callAndWait(CLOUD_CLEAR_WAIT_MS),
      // The previous user's journal entries go to their own area before the sign-out.
      signOut: async () => {
        await flushJournal();
        await account.signOut();
      },
      wipeWebData: inShell() ? () => invoke('wipe_web_data', {}).then(() => {}) : null,
      resetStore: () => persistenceActions.reset(),
    });
  }, [windowSteps, persistenceActions]);

  const completeSignIn = useCallback(
    async (completion: SignInCompletion) => {
      if (completion.userId !== null && completion.userId !== '') {
        await session.completeSignIn(completion.userId);
      }
    },
    [session],
  );

  const takeIdentity = useCallback((identity: BrowserIdentity) => void session.takeIdentity(identity), [session]);
  const accountActions = useMemo(() => ({ completeSignIn, clearForNextUser }), [completeSignIn, clearForNextUser]);
  return { takeIdentity, accountActions };
}
