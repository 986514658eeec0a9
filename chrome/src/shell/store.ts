// The key-value store the chrome keeps its lists in: the shell's store, or the browser's local
// storage when the page runs without the shell. Failed reads count as missing keys and failed
// writes are dropped.

import { inShell, invoke } from './shell';

export type ListKey = 'saved' | 'session' | 'recents' | 'blocking-off';
/** The four lists, and beside each the copy of a damaged value it once held. */
export type StoreKey = ListKey | `${ListKey}-unreadable`;

export function localStorageKey(key: StoreKey): string {
  return `vessaro.store.${key}`;
}

export async function readStore(key: StoreKey): Promise<string | null> {
  try {
    return inShell() ? await invoke('store_get', { key }) : localStorage.getItem(localStorageKey(key));
  } catch {
    return null;
  }
}

export async function writeStore(key: StoreKey, value: string): Promise<void> {
  try {
    if (inShell()) {
      await invoke('store_set', { key, value });
    } else {
      localStorage.setItem(localStorageKey(key), value);
    }
  } catch {
    // A lost write is tolerated: the next change writes the whole value again.
  }
}
