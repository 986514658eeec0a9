// Seams where later features plug into the window's tab flow. Each seam is a small registry:
// a feature registers a handler, and the flow calls every registered handler at its point with
// that point's arguments. With nothing registered a call does nothing.

import type { ChromeState } from '../features/tabs/types';

export interface Seam<Args extends unknown[]> {
  /** Adds a handler; returns the function that removes it again. */
  register: (handler: (...args: Args) => void) => () => void;
  /**
   * Runs the handlers in the order they were registered. One that throws is logged and the
   * others, and the caller's flow, go on.
   */
  call: (...args: Args) => void;
}

export function createSeam<Args extends unknown[]>(name: string): Seam<Args> {
  // Entries rather than the handlers themselves, so that one handler registered twice is
  // removed once per registration.
  let entries: { handler: (...args: Args) => void }[] = [];
  return {
    register: (handler) => {
      const entry = { handler };
      entries = [...entries, entry];
      return () => {
        entries = entries.filter((candidate) => candidate !== entry);
      };
    },
    call: (...args) => {
      for (const { handler } of entries) {
        try {
          handler(...args);
        } catch (error) {
          console.error(`[seam] ${name} handler failed`, error);
        }
      }
    },
  };
}

export const seams = {
  /** The menu's find action on the active web tab: the find bar opens from here. */
  openFindBar: createSeam<[tabId: string]>('openFindBar'),
  /** A tab finished loading: it is handed its autofill data and its session here. */
  provisionLoadedTab: createSeam<[tabId: string]>('provisionLoadedTab'),
  /** The window is about to close with its last tab: the session is saved here. */
  saveSessionBeforeWindowCloses: createSeam<[state: ChromeState, incognito: boolean]>(
    'saveSessionBeforeWindowCloses',
  ),
};
