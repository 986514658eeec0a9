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

/**
 * A seam whose handlers may hand back work the caller waits for: `callAndWait` runs them as
 * `call` does and settles once their work settled, or after `limitMs`, whichever comes first.
 */
export interface WaitingSeam<Args extends unknown[]> {
  register: (handler: (...args: Args) => unknown) => () => void;
  call: (...args: Args) => void;
  callAndWait: (limitMs: number, ...args: Args) => Promise<void>;
}

export function createWaitingSeam<Args extends unknown[]>(name: string): WaitingSeam<Args> {
  let pending: Promise<unknown>[] = [];
  const seam = createSeam<Args>(name);
  const register = (handler: (...args: Args) => unknown) =>
    seam.register((...args) => {
      const work = handler(...args);
      if (work instanceof Promise) {
        pending.push(work.catch(() => {}));
      }
    });
  const callAndWait = (limitMs: number, ...args: Args): Promise<void> => {
    pending = [];
    seam.call(...args);
    const work = pending;
    pending = [];
    if (work.length === 0) {
      return Promise.resolve();
    }
    let timer: ReturnType<typeof setTimeout> | undefined;
    const limit = new Promise<void>((resolve) => {
      timer = setTimeout(resolve, limitMs);
    });
    return Promise.race([Promise.all(work).then(() => {}), limit]).finally(() => clearTimeout(timer));
  };
  return { register, call: seam.call, callAndWait };
}

export const seams = {
  /** The menu's find action on the active web tab: the find bar opens from here. */
  openFindBar: createSeam<[tabId: string]>('openFindBar'),
  /** A tab finished loading: it is handed its autofill data and its session here. */
  provisionLoadedTab: createSeam<[tabId: string]>('provisionLoadedTab'),
  /**
   * The window is about to close with its last tab: the session is saved here, and the window
   * waits (at most a second) for the write before it closes.
   */
  saveSessionBeforeWindowCloses: createWaitingSeam<[state: ChromeState, incognito: boolean]>(
    'saveSessionBeforeWindowCloses',
  ),
  /**
   * The chrome signed in to the account service for the first time in this window (again after
   * a reset): the user's cloud state is loaded here, once.
   */
  loadCloudState: createSeam<[uid: string]>('loadCloudState'),
  /**
   * The browser is being cleared for the next user: the cloud copy of its state is emptied
   * here, and the clearing waits for it before it signs out.
   */
  clearCloudCopy: createWaitingSeam<[]>('clearCloudCopy'),
};
