// The window's session as it is stored, and the tabs a stored session restores to.

import { displayHost } from '../address/address';
import { newTabId } from '../tabs/ids';
import type { ChromeState, ChromeTab, TabGroup } from '../tabs/types';
import type { SessionSnapshot, SessionTab } from './storedValues';

/** The session of `state`: its web tabs with an address, in strip order; start tabs never. */
export function makeSnapshot(state: ChromeState, now: number): SessionSnapshot {
  const saved = state.tabs.filter((tab) => tab.kind === 'web' && tab.url !== '');
  const tabs = saved.map((tab): SessionTab => {
    const entry: SessionTab = { url: tab.url, title: tab.title };
    // The page's icon address only: the engine's pixels (a data: URL) are not worth keeping.
    if (tab.favicon && !tab.favicon.startsWith('data:')) {
      entry.favicon = tab.favicon;
    }
    if (tab.groupId !== undefined) {
      entry.groupId = tab.groupId;
    }
    return entry;
  });
  const named = new Set(tabs.map((tab) => tab.groupId));
  const groups = state.groups.filter((group) => named.has(group.id)).map((group) => ({ ...group }));
  const activeIndex = saved.findIndex((tab) => tab.id === state.activeId);
  return { tabs, groups, activeIndex, savedAt: now };
}

/** The text that tells two snapshots apart: everything but the time they were made. */
export function sessionText(snapshot: SessionSnapshot): string {
  const { savedAt: _time, ...rest } = snapshot;
  return JSON.stringify(rest);
}

export interface RestoredSession {
  tabs: ChromeTab[];
  groups: TabGroup[];
  activeId: string | null;
}

/**
 * The tabs a stored session restores to. Only the active one starts loading; the others wait,
 * without a web view, until they are first activated, navigated or reloaded.
 */
export function restoredSession(snapshot: SessionSnapshot, makeId: () => string = newTabId): RestoredSession {
  const activeIndex =
    Number.isInteger(snapshot.activeIndex) && snapshot.activeIndex >= 0 && snapshot.activeIndex < snapshot.tabs.length
      ? snapshot.activeIndex
      : 0;
  const tabs = snapshot.tabs.map((saved, index): ChromeTab => {
    const tab: ChromeTab = {
      id: makeId(),
      title: saved.title === '' ? displayHost(saved.url) : saved.title,
      url: saved.url,
      kind: 'web',
      status: index === activeIndex ? 'loading' : 'idle',
    };
    if (saved.favicon !== undefined) {
      tab.favicon = saved.favicon;
    }
    if (saved.groupId !== undefined) {
      tab.groupId = saved.groupId;
    }
    return tab;
  });
  const groups = snapshot.groups.map((group) => ({ ...group, collapsed: group.collapsed === true }));
  return { tabs, groups, activeId: tabs[activeIndex]?.id ?? null };
}

/** The pill's text: "Restore 1 tab", "Restore 3 tabs". */
export function restoreLabel(count: number): string {
  return `Restore ${count} ${count === 1 ? 'tab' : 'tabs'}`;
}
