// The reducer of the window's tab state. Group actions join this union when groups land.

import type { ChromeState, ChromeTab, TabGroup, TabPatch } from './types';

export type TabsAction =
  | { type: 'open'; tab: ChromeTab; background?: boolean }
  | { type: 'close'; id: string }
  | { type: 'activate'; id: string }
  | { type: 'update'; id: string; patch: TabPatch }
  | { type: 'reorder'; from: number; to: number; groupId: string | null }
  | { type: 'restore'; tabs: ChromeTab[]; groups: TabGroup[]; activeId: string | null };

/** Drops every group that no tab names any more (keeps the same list when none goes). */
export function pruneGroups(state: ChromeState): ChromeState {
  const named = new Set(state.tabs.map((tab) => tab.groupId));
  const groups = state.groups.filter((group) => named.has(group.id));
  return groups.length === state.groups.length ? state : { ...state, groups };
}

function applyPatch(tab: ChromeTab, patch: TabPatch): ChromeTab {
  const next: Record<string, unknown> = { ...tab };
  for (const [key, value] of Object.entries(patch)) {
    if (key === 'id') {
      continue;
    }
    if (value === undefined) {
      delete next[key];
    } else {
      next[key] = value;
    }
  }
  return next as unknown as ChromeTab;
}

function withGroup(tab: ChromeTab, groupId: string | null): ChromeTab {
  if (groupId !== null) {
    return { ...tab, groupId };
  }
  const { groupId: _dropped, ...rest } = tab;
  return rest;
}

function close(state: ChromeState, id: string): ChromeState {
  const index = state.tabs.findIndex((tab) => tab.id === id);
  if (index < 0) {
    return state;
  }
  const tabs = state.tabs.filter((_, i) => i !== index);
  let activeId = state.activeId;
  if (activeId === id) {
    activeId = (tabs[index - 1] ?? tabs[index])?.id ?? null;
  }
  return pruneGroups({ ...state, tabs, activeId });
}

function reorder(state: ChromeState, from: number, to: number, groupId: string | null): ChromeState {
  const count = state.tabs.length;
  const inRange = (i: number) => Number.isInteger(i) && i >= 0 && i < count;
  const moved = state.tabs[from];
  if (!inRange(from) || !inRange(to) || !moved) {
    return state;
  }
  if (from === to && (moved.groupId ?? null) === groupId) {
    return state;
  }
  const tabs = state.tabs.filter((_, i) => i !== from);
  tabs.splice(to, 0, withGroup(moved, groupId));
  return pruneGroups({ ...state, tabs });
}

function isBlankStartTab(tab: ChromeTab): boolean {
  return tab.kind === 'start' && tab.url === '';
}

function restore(state: ChromeState, action: Extract<TabsAction, { type: 'restore' }>): ChromeState {
  const tabs = [...state.tabs.filter((tab) => !isBlankStartTab(tab)), ...action.tabs];
  const groups = [...state.groups, ...action.groups];
  const present = (id: string | null): id is string => id !== null && tabs.some((tab) => tab.id === id);
  const activeId = [action.activeId, state.activeId].find(present) ?? tabs[0]?.id ?? null;
  return { tabs, groups, activeId };
}

export function tabsReducer(state: ChromeState, action: TabsAction): ChromeState {
  switch (action.type) {
    case 'open': {
      // A tab opened in the background leaves the active one active (unless there is none).
      const activeId = action.background && state.activeId !== null ? state.activeId : action.tab.id;
      return { ...state, tabs: [...state.tabs, action.tab], activeId };
    }
    case 'close':
      return close(state, action.id);
    case 'activate':
      return state.tabs.some((tab) => tab.id === action.id) ? { ...state, activeId: action.id } : state;
    case 'update': {
      if (!state.tabs.some((tab) => tab.id === action.id)) {
        return state;
      }
      const tabs = state.tabs.map((tab) => (tab.id === action.id ? applyPatch(tab, action.patch) : tab));
      return { ...state, tabs };
    }
    case 'reorder':
      return reorder(state, action.from, action.to, action.groupId);
    case 'restore':
      return restore(state, action);
    default:
      // Actions from elsewhere (or from a newer sender) leave the tabs alone.
      return state;
  }
}
