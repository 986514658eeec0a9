// What the strip, the toolbar and the window title read from the tab state.

import type { ChromeState, ChromeTab } from './types';

export function activeTab(state: ChromeState): ChromeTab | undefined {
  return state.tabs.find((tab) => tab.id === state.activeId);
}

export function activeWebTab(state: ChromeState): ChromeTab | undefined {
  const tab = activeTab(state);
  return tab?.kind === 'web' ? tab : undefined;
}

/**
 * The active web tab whose web view lies over the content area. A tab whose load failed keeps
 * its web view parked, so that the error page drawn there stays visible.
 */
export function shownWebTab(state: ChromeState): ChromeTab | undefined {
  const tab = activeWebTab(state);
  return tab?.status === 'error' ? undefined : tab;
}

/**
 * The tab Ctrl+1 to Ctrl+8 choose (the first to the eighth in the strip) and Ctrl+9 (the last,
 * however many there are); null when there is no tab at that place.
 */
export function tabAtPlace(state: ChromeState, place: number): string | null {
  if (!Number.isInteger(place) || place < 1 || place > 9) {
    return null;
  }
  const index = place === 9 ? state.tabs.length - 1 : place - 1;
  return state.tabs[index]?.id ?? null;
}

export function tabIds(state: ChromeState): string[] {
  return state.tabs.map((tab) => tab.id);
}

/** The label a tab shows in the strip. */
export function tabText(tab: ChromeTab): string {
  if (tab.kind === 'start') {
    return 'New Tab';
  }
  if (tab.status === 'loading' && tab.title === '') {
    return 'Loading…';
  }
  return tab.title === '' ? 'New Tab' : tab.title;
}

/** The most of a tab's address its tooltip shows (a data: address can be very long). */
export const TOOLTIP_URL_LIMIT = 300;

/**
 * A tab's tooltip: its full title, then its address on a line of its own (not repeated when
 * the title is the address itself), then the reason its load failed.
 */
export function tabTooltip(tab: ChromeTab): string {
  if (tab.kind === 'start') {
    return tabText(tab);
  }
  const url = tab.url.length > TOOLTIP_URL_LIMIT ? `${tab.url.slice(0, TOOLTIP_URL_LIMIT)}…` : tab.url;
  const title = tab.title.trim();
  const lines: string[] = [];
  if (title !== '' && title !== tab.url) {
    lines.push(title);
  } else if (url === '') {
    lines.push(tabText(tab));
  }
  if (url !== '') {
    lines.push(url);
  }
  if (tab.error) {
    lines.push(tab.error);
  }
  return lines.join('\n');
}

export function closeLabel(tab: ChromeTab): string {
  return `Close ${tab.title === '' ? 'tab' : tab.title}`;
}

export type TabIconKind = 'spinner' | 'warning' | 'logo' | 'favicon' | 'globe';

/**
 * The strip icon of a tab; `iconFailed` tells that its current icon data did not decode. Only
 * the icon data its tab handed over is drawn, never the page's icon address.
 */
export function tabIcon(tab: ChromeTab, iconFailed: boolean): TabIconKind {
  if (tab.status === 'loading') {
    return 'spinner';
  }
  if (tab.status === 'error') {
    return 'warning';
  }
  if (tab.kind === 'start') {
    return 'logo';
  }
  return tab.iconData && !iconFailed ? 'favicon' : 'globe';
}

/** The active page's title; `fallback` ("Vessaro", or "Vessaro Private") when there is none. */
export function windowTitle(state: ChromeState, fallback = 'Vessaro'): string {
  const tab = activeTab(state);
  return tab && tab.kind !== 'start' && tab.title !== '' ? tab.title : fallback;
}

/** The id of the tab `step` places from the active one, wrapping; null without tabs. */
export function cycleTarget(state: ChromeState, step: 1 | -1): string | null {
  const count = state.tabs.length;
  if (count === 0) {
    return null;
  }
  const index = Math.max(0, state.tabs.findIndex((tab) => tab.id === state.activeId));
  return state.tabs[(((index + step) % count) + count) % count]?.id ?? null;
}
