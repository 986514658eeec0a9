// Points where later features plug into the window's tab flow.

import type { ChromeState } from '../tabs/types';

/** Runs just before the window closes with its last tab: the place to save the session. */
export function saveSessionBeforeWindowCloses(_state: ChromeState, _incognito: boolean): void {
  // Session persistence hooks in here; until then nothing is kept.
}

/** Runs when a tab finished loading: the place to hand the tab its autofill and session data. */
export function provisionLoadedTab(_tabId: string): void {
  // Autofill and account provisioning hook in here.
}

/** Runs for the menu's find action on a web tab: the place the find bar opens from. */
export function openFindBar(_tabId: string): void {
  // The find bar hooks in here.
}
