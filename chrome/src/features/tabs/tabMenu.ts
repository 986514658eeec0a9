// The tab context menu the shell shows natively: which entries a tab gets, and reading the
// choice that comes back as "menu://tab-action". Every entry's id is a JSON text whose first
// key is `t`, the action; the shell hands it back unchanged.

import type { CtxMenuItem, WindowInfo } from '../../shell/records';
import type { ChromeState } from './types';

export type TabMenuAction =
  | { t: 'moveToNewWindow'; tabId: string }
  | { t: 'moveToWindow'; tabId: string; targetLabel: string }
  | { t: 'inspect'; tabId: string };

const SEPARATOR: CtxMenuItem = { id: '', label: '', separator: true };

function entry(label: string, action: TabMenuAction): CtxMenuItem {
  // Built key by key so that `t` comes first in the id.
  return { id: JSON.stringify(action), label };
}

/**
 * The entries for a right-click on the tab `tabId`: moving it to a new window (when the window
 * has other tabs) or to each other window, then inspecting it (web tabs only). Empty for an
 * unknown tab.
 */
export function tabMenuItems(state: ChromeState, tabId: string, otherWindows: WindowInfo[]): CtxMenuItem[] {
  const tab = state.tabs.find((candidate) => candidate.id === tabId);
  if (!tab) {
    return [];
  }
  const items: CtxMenuItem[] = [];
  if (state.tabs.length > 1) {
    items.push(entry('Move to New Window', { t: 'moveToNewWindow', tabId }));
  }
  for (const window of otherWindows) {
    items.push(entry(`Move to ${window.title}`, { t: 'moveToWindow', tabId, targetLabel: window.label }));
  }
  if (tab.kind === 'web') {
    if (items.length > 0) {
      items.push(SEPARATOR);
    }
    items.push(entry('Inspect Element', { t: 'inspect', tabId }));
  }
  return items;
}

/** The action of a chosen entry; null for anything that is not one of ours. */
export function readTabMenuAction(payload: unknown): TabMenuAction | null {
  if (typeof payload !== 'string') {
    return null;
  }
  let value: unknown;
  try {
    value = JSON.parse(payload);
  } catch {
    return null;
  }
  if (typeof value !== 'object' || value === null) {
    return null;
  }
  const record = value as Record<string, unknown>;
  const { t, tabId, targetLabel } = record;
  if (typeof t !== 'string' || typeof tabId !== 'string') {
    return null;
  }
  switch (t) {
    case 'moveToNewWindow':
    case 'inspect':
      return { t, tabId };
    case 'moveToWindow':
      return typeof targetLabel === 'string' ? { t, tabId, targetLabel } : null;
    default:
      return null;
  }
}
