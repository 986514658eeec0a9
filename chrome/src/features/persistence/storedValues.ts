// Reading the chrome's four stored lists. Each key is read and filtered on its own: entries of
// the wrong shape are dropped, and a value that is present but could not be used whole is
// marked unusable, so that its text is kept aside before the key is next written.

import type { GroupColor, TabGroup } from '../tabs/types';

export interface SavedPage {
  url: string;
  title: string;
  favicon?: string;
  savedAt: number;
}

export interface SessionTab {
  url: string;
  title: string;
  favicon?: string;
  groupId?: string;
}

export interface SessionSnapshot {
  tabs: SessionTab[];
  groups: TabGroup[];
  activeIndex: number;
  savedAt: number;
}

/** A value read from the store: what could be used, and whether anything of it could not. */
export interface Read<T> {
  value: T;
  unusable: boolean;
}

export const RECENTS_KEEP = 25;
/** Longest text taken from a stored entry; a longer title or address is cut there. */
export const STORED_TEXT_LIMIT = 8192;

const GROUP_COLORS: readonly GroupColor[] = ['blue', 'teal', 'purple', 'sunset', 'rose', 'green'];

function parse(text: string): { ok: true; value: unknown } | { ok: false } {
  try {
    return { ok: true, value: JSON.parse(text) as unknown };
  } catch {
    return { ok: false };
  }
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

function cut(text: string): string {
  return text.length > STORED_TEXT_LIMIT ? text.slice(0, STORED_TEXT_LIMIT) : text;
}

/** The elements of a stored array that `take` accepts; unusable when it was no array or lost any. */
function readList<T>(text: string | null, take: (entry: unknown) => T | null): Read<T[]> {
  if (text === null) {
    return { value: [], unusable: false };
  }
  const parsed = parse(text);
  if (!parsed.ok || !Array.isArray(parsed.value)) {
    return { value: [], unusable: true };
  }
  const value: T[] = [];
  for (const entry of parsed.value) {
    const taken = take(entry);
    if (taken !== null) {
      value.push(taken);
    }
  }
  return { value, unusable: value.length !== parsed.value.length };
}

function takeSaved(entry: unknown): SavedPage | null {
  if (!isRecord(entry) || typeof entry.url !== 'string' || typeof entry.title !== 'string') {
    return null;
  }
  if (typeof entry.savedAt !== 'number' || !Number.isFinite(entry.savedAt)) {
    return null;
  }
  const page: SavedPage = { url: cut(entry.url), title: cut(entry.title), savedAt: entry.savedAt };
  if (typeof entry.favicon === 'string' && entry.favicon !== '') {
    page.favicon = cut(entry.favicon);
  }
  return page;
}

export function readSaved(text: string | null): Read<SavedPage[]> {
  return readList(text, takeSaved);
}

/** The saved pages of a value already parsed (the cloud's copy): its usable entries. */
export function savedFromValue(value: unknown): SavedPage[] {
  if (!Array.isArray(value)) {
    return [];
  }
  return value.map(takeSaved).filter((page): page is SavedPage => page !== null);
}

export function readRecents(text: string | null): Read<string[]> {
  const read = readList(text, (entry) => (typeof entry === 'string' && entry !== '' ? cut(entry) : null));
  return { value: read.value.slice(0, RECENTS_KEEP), unusable: read.unusable };
}

export function readBlockingOff(text: string | null): Read<string[]> {
  return readList(text, (entry) => (typeof entry === 'string' ? cut(entry) : null));
}

function takeSessionTab(entry: unknown): SessionTab | null {
  if (!isRecord(entry) || typeof entry.url !== 'string' || typeof entry.title !== 'string') {
    return null;
  }
  const tab: SessionTab = { url: cut(entry.url), title: cut(entry.title) };
  if (typeof entry.favicon === 'string' && entry.favicon !== '' && !entry.favicon.startsWith('data:')) {
    tab.favicon = cut(entry.favicon);
  }
  if (typeof entry.groupId === 'string') {
    tab.groupId = cut(entry.groupId);
  }
  return tab;
}

function takeGroup(entry: unknown): TabGroup | null {
  if (!isRecord(entry) || typeof entry.id !== 'string' || typeof entry.name !== 'string') {
    return null;
  }
  const color = GROUP_COLORS.find((known) => known === entry.color) ?? 'blue';
  return { id: cut(entry.id), name: cut(entry.name), color, collapsed: entry.collapsed === true };
}

/**
 * The stored session, or null when there is none to offer. The empty text a reset leaves is no
 * session but a usable value; anything else that yields no session, or lost tabs or groups on
 * the way, is unusable.
 */
export function readSession(text: string | null): Read<SessionSnapshot | null> {
  if (text === null || text === '') {
    return { value: null, unusable: false };
  }
  const parsed = parse(text);
  return parsed.ok ? sessionFromValue(parsed.value) : { value: null, unusable: true };
}

/** `readSession` for a value already parsed (the cloud's copy). */
export function sessionFromValue(value: unknown): Read<SessionSnapshot | null> {
  if (!isRecord(value) || !Array.isArray(value.tabs)) {
    return { value: null, unusable: true };
  }
  const record = value;
  const rawTabs = record.tabs as unknown[];
  const tabs = rawTabs.map(takeSessionTab).filter((tab): tab is SessionTab => tab !== null);
  const rawGroups = Array.isArray(record.groups) ? (record.groups as unknown[]) : [];
  const groups = rawGroups.map(takeGroup).filter((group): group is TabGroup => group !== null);
  const lost = tabs.length !== rawTabs.length || groups.length !== rawGroups.length;
  if (tabs.length === 0) {
    // An empty tab list is what a window with only start tabs leaves: nothing to offer, and
    // nothing damaged.
    return { value: null, unusable: rawTabs.length > 0 };
  }
  const activeIndex = typeof record.activeIndex === 'number' ? record.activeIndex : -1;
  const savedAt = typeof record.savedAt === 'number' ? record.savedAt : 0;
  return { value: { tabs, groups, activeIndex, savedAt }, unusable: lost };
}
