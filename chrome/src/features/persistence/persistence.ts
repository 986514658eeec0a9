// The window's side of the store: the one-step load of the four lists, the saves with the
// window's flags (loaded, clearing), the damaged values kept aside and the reset.

import { readStore, writeStore, type ListKey, type StoreKey } from '../../shell/store';
import type { ChromeState } from '../tabs/types';
import { applySavedChange, type SavedChange } from './savedPages';
import { makeSnapshot, sessionText } from './snapshot';
import {
  RECENTS_KEEP,
  readBlockingOff,
  readRecents,
  readSaved,
  readSession,
  type SavedPage,
  type SessionSnapshot,
} from './storedValues';

export const SAVE_DELAY_MS = 400;

export interface StoreAccess {
  read: (key: StoreKey) => Promise<string | null>;
  write: (key: StoreKey, value: string) => Promise<void>;
}

export interface LoadedLists {
  saved: SavedPage[];
  recents: string[];
  blockingOff: string[];
  session: SessionSnapshot | null;
}

/** The cloud copy's writes (they do nothing while no user is signed in). */
export interface CloudWrites {
  writeSession: (session: SessionSnapshot) => void;
  writeSaved: (saved: SavedPage[]) => void;
}

export interface PersistenceDeps {
  store?: StoreAccess;
  cloud?: CloudWrites;
  now?: () => number;
  incognito: boolean;
  log?: (message: string) => void;
}

const LIST_KEYS: readonly ListKey[] = ['saved', 'session', 'recents', 'blocking-off'];

export class Persistence {
  private readonly store: StoreAccess;
  private readonly cloud: CloudWrites | null;
  private readonly now: () => number;
  private readonly incognito: boolean;
  private readonly log: (message: string) => void;
  private loadedFlag = false;
  private clearingFlag = false;
  /** Texts of damaged values, kept under "<key>-unreadable" before the key is next written. */
  private damaged = new Map<ListKey, string>();
  private sessionTimer: ReturnType<typeof setTimeout> | null = null;
  private recentsTimer: ReturnType<typeof setTimeout> | null = null;
  private lastSession: string | null = null;
  private lastRecents: string | null = null;
  /** Saved-list changes run one after another, each over the list the one before wrote. */
  private savedChanges: Promise<unknown> = Promise.resolve();
  /** Pages merged in from the cloud that the store does not hold yet. */
  private cloudExtras: SavedPage[] = [];

  constructor({ store, cloud, now, incognito, log }: PersistenceDeps) {
    this.store = store ?? { read: readStore, write: writeStore };
    this.cloud = cloud ?? null;
    this.now = now ?? Date.now;
    this.incognito = incognito;
    this.log = log ?? ((message) => console.warn(message));
  }

  get loaded(): boolean {
    return this.loadedFlag;
  }

  get clearing(): boolean {
    return this.clearingFlag;
  }

  /**
   * Reads the four lists at the same time, each on its own: one that fails or is damaged
   * counts as missing and the others still load. The loaded flag is set when `apply` ran;
   * when `stillWanted` says no by then, nothing is applied.
   */
  async load(apply: (lists: LoadedLists) => void, stillWanted: () => boolean = () => true): Promise<void> {
    const texts = await Promise.all(LIST_KEYS.map((key) => this.store.read(key).catch(() => null)));
    if (!stillWanted()) {
      return;
    }
    const [savedText, sessionText_, recentsText, blockingText] = texts as (string | null)[];
    const saved = readSaved(savedText ?? null);
    const session = readSession(sessionText_ ?? null);
    const recents = readRecents(recentsText ?? null);
    const blockingOff = readBlockingOff(blockingText ?? null);
    const reads: [ListKey, string | null | undefined, boolean][] = [
      ['saved', savedText, saved.unusable],
      ['session', sessionText_, session.unusable],
      ['recents', recentsText, recents.unusable],
      ['blocking-off', blockingText, blockingOff.unusable],
    ];
    for (const [key, text, unusable] of reads) {
      if (unusable && typeof text === 'string') {
        this.damaged.set(key, text);
        this.log(`stored "${key}" is damaged; its value is kept as "${key}-unreadable"`);
      }
    }
    apply({ saved: saved.value, recents: recents.value, blockingOff: blockingOff.value, session: session.value });
    this.loadedFlag = true;
  }

  /** Writes a list, first keeping aside the damaged value it held at the load (once). */
  async write(key: ListKey, value: string): Promise<void> {
    const damaged = this.damaged.get(key);
    if (damaged !== undefined) {
      this.damaged.delete(key);
      await this.store.write(`${key}-unreadable`, damaged).catch(() => {});
    }
    await this.store.write(key, value).catch(() => {});
  }

  saveSaved(list: readonly SavedPage[]): Promise<void> {
    return this.write('saved', JSON.stringify(list));
  }

  /**
   * Applies a change to the saved list as the store holds it now (another window may have
   * changed it since this one read it), with the pages merged in from the cloud after it, and
   * writes the result to the store and the cloud. Resolves with the list written.
   */
  changeSaved(change: SavedChange): Promise<SavedPage[]> {
    const run = async (): Promise<SavedPage[]> => {
      const text = await this.store.read('saved').catch(() => null);
      const stored = readSaved(text).value;
      const known = new Set(stored.map((page) => page.url));
      const extras = this.cloudExtras.filter((page) => !known.has(page.url));
      this.cloudExtras = [];
      const list = applySavedChange([...stored, ...extras], change);
      await this.saveSaved(list);
      this.cloud?.writeSaved(list);
      return list;
    };
    const result = this.savedChanges.then(run, run);
    this.savedChanges = result.catch(() => {});
    return result;
  }

  /** Pages the cloud holds and the window did not: written with the next change of the list. */
  addCloudSaved(pages: readonly SavedPage[]): void {
    const known = new Set(this.cloudExtras.map((page) => page.url));
    this.cloudExtras = [...this.cloudExtras, ...pages.filter((page) => !known.has(page.url))];
  }

  forgetCloudSaved(): void {
    this.cloudExtras = [];
  }

  saveBlockingOff(origins: readonly string[]): Promise<void> {
    return this.write('blocking-off', JSON.stringify(origins));
  }

  /** After a change of the tab state: the session is written 400 ms after the last change. */
  sessionChanged(state: ChromeState): void {
    if (!this.loadedFlag || this.incognito || this.clearingFlag) {
      return;
    }
    const snapshot = makeSnapshot(state, this.now());
    if (snapshot.tabs.length === 0) {
      return;
    }
    this.cancelSession();
    this.sessionTimer = setTimeout(() => {
      this.sessionTimer = null;
      void this.writeSession(snapshot, true);
    }, SAVE_DELAY_MS);
  }

  /** The window's last tab is closing: the session is written now (not after 400 ms). */
  saveSessionNow(state: ChromeState): Promise<void> {
    this.cancelSession();
    if (!this.loadedFlag || this.incognito) {
      return Promise.resolve();
    }
    const snapshot = makeSnapshot(state, this.now());
    return snapshot.tabs.length === 0 ? Promise.resolve() : this.writeSession(snapshot);
  }

  /** Writes the session to the store and, for the debounced save only, to the cloud. */
  private writeSession(snapshot: SessionSnapshot, toCloud = false): Promise<void> {
    if (this.clearingFlag) {
      return Promise.resolve();
    }
    // A write equal to this window's last one would change nothing but the time.
    const text = sessionText(snapshot);
    if (text === this.lastSession) {
      return Promise.resolve();
    }
    this.lastSession = text;
    if (toCloud) {
      this.cloud?.writeSession(snapshot);
    }
    return this.write('session', JSON.stringify(snapshot));
  }

  recentsChanged(recents: readonly string[]): void {
    if (!this.loadedFlag || this.incognito || this.clearingFlag) {
      return;
    }
    if (this.recentsTimer !== null) {
      clearTimeout(this.recentsTimer);
    }
    const text = JSON.stringify(recents.slice(0, RECENTS_KEEP));
    this.recentsTimer = setTimeout(() => {
      this.recentsTimer = null;
      if (this.clearingFlag || text === this.lastRecents) {
        return;
      }
      this.lastRecents = text;
      void this.write('recents', text);
    }, SAVE_DELAY_MS);
  }

  /** The window is being cleared for the next user: no debounced save of it writes from now on. */
  markClearing(): void {
    this.clearingFlag = true;
    this.cancelSession();
    if (this.recentsTimer !== null) {
      clearTimeout(this.recentsTimer);
      this.recentsTimer = null;
    }
  }

  /**
   * Empties the store: the lists, and the damaged values kept aside. No debounced save of this
   * window writes after it.
   */
  reset(): Promise<void> {
    this.markClearing();
    this.damaged.clear();
    this.cloudExtras = [];
    const writes: [StoreKey, string][] = [
      ['saved', '[]'],
      ['recents', '[]'],
      ['blocking-off', '[]'],
      ['session', ''],
      ...LIST_KEYS.map((key): [StoreKey, string] => [`${key}-unreadable`, '']),
    ];
    return Promise.all(writes.map(([key, value]) => this.store.write(key, value).catch(() => {}))).then(() => {});
  }

  /** Stops pending saves (the window goes away). */
  dispose(): void {
    this.cancelSession();
    if (this.recentsTimer !== null) {
      clearTimeout(this.recentsTimer);
      this.recentsTimer = null;
    }
  }

  private cancelSession(): void {
    if (this.sessionTimer !== null) {
      clearTimeout(this.sessionTimer);
      this.sessionTimer = null;
    }
  }
}
