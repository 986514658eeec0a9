// The omnibox's rows: built from the text, the window's tabs, the predictions and the recents,
// with their labels, the lead icon of the field and the height of the suggestion panel.

import type { Prediction } from '../../service/predictions';
import { classifyInput, displayHost, searchUrl } from '../address/address';
import type { ChromeTab } from '../tabs/types';
import { calculate } from './calculator';

export type SuggestionKind = 'math' | 'action' | 'open-tab' | 'prediction' | 'recent';

export interface SuggestionItem {
  /** "math:result", "action:url", "action:search", "open:" + tab id, "pred:" + target, "recent:" + url. */
  key: string;
  kind: SuggestionKind;
  title: string;
  subtitle: string;
  /** What choosing the row opens. */
  target: string;
  /** Only for "open-tab" rows: the tab to switch to. */
  tabId?: string;
  /**
   * An icon the chrome already holds (a tab's icon as its engine loaded it). The chrome loads no
   * icons from page addresses: its policy allows images only from its assets and data.
   */
  favicon?: string;
}

export const MAX_RECENT_ROWS = 6;
export const SEARCH_LABEL = 'Vessaro Find';

export interface SuggestionSources {
  text: string;
  /** Most recent first. */
  recents: readonly string[];
  /** The window's tabs in strip order. */
  tabs: readonly Pick<ChromeTab, 'id' | 'kind' | 'url' | 'title' | 'iconData'>[];
  predictions: readonly Prediction[];
}

const WEB_URL = /^https?:\/\//i;

export function buildSuggestions({ text, recents, tabs, predictions }: SuggestionSources): SuggestionItem[] {
  const rows: SuggestionItem[] = [];
  const query = text.trim();
  const needle = query.toLowerCase();
  const taken = new Set<string>();

  let mathTarget: string | null = null;
  if (query !== '') {
    const result = calculate(query);
    if (result !== null) {
      mathTarget = searchUrl(query);
      rows.push({ key: 'math:result', kind: 'math', title: `= ${result}`, subtitle: query, target: mathTarget });
      taken.add(mathTarget);
    }

    const input = classifyInput(query);
    const action: SuggestionItem =
      input.kind === 'url'
        ? { key: 'action:url', kind: 'action', title: `Go to ${displayHost(input.target)}`, subtitle: input.target, target: input.target }
        : { key: 'action:search', kind: 'action', title: `Find "${query}"`, subtitle: input.target, target: input.target };
    if (action.target !== mathTarget) {
      rows.push(action);
    }
    taken.add(action.target);
  }

  for (const tab of tabs) {
    if (tab.kind !== 'web' || tab.url === '' || taken.has(tab.url)) {
      continue;
    }
    if (needle !== '' && !`${tab.title} ${tab.url}`.toLowerCase().includes(needle)) {
      continue;
    }
    rows.push({
      key: `open:${tab.id}`,
      kind: 'open-tab',
      title: tab.title !== '' ? tab.title : displayHost(tab.url),
      subtitle: tab.url,
      target: tab.url,
      tabId: tab.id,
      ...(tab.iconData ? { favicon: tab.iconData } : {}),
    });
    taken.add(tab.url);
  }

  for (const prediction of predictions) {
    const title = prediction.title.trim();
    if (title === '') {
      continue;
    }
    const url = prediction.url !== undefined && WEB_URL.test(prediction.url) ? prediction.url : null;
    const target = url ?? searchUrl(title);
    if (taken.has(target)) {
      continue;
    }
    rows.push({ key: `pred:${target}`, kind: 'prediction', title, subtitle: url ? displayHost(url) : SEARCH_LABEL, target });
    taken.add(target);
  }

  let recentRows = 0;
  for (const url of recents) {
    if (recentRows >= MAX_RECENT_ROWS) {
      break;
    }
    if (taken.has(url) || (needle !== '' && !url.toLowerCase().includes(needle))) {
      continue;
    }
    rows.push({ key: `recent:${url}`, kind: 'recent', title: displayHost(url), subtitle: url, target: url });
    taken.add(url);
    recentRows += 1;
  }
  return rows;
}

/** The word at the right end of a row. */
export function rowLabel(item: Pick<SuggestionItem, 'kind' | 'key'>): string {
  switch (item.kind) {
    case 'math':
      return 'Calculator';
    case 'action':
      return item.key === 'action:search' ? SEARCH_LABEL : 'Go';
    case 'open-tab':
      return 'Open tab';
    case 'prediction':
      return 'Find';
    case 'recent':
      return 'Recent';
  }
}

export const ROW_HEIGHT = 44;
export const MAX_PANEL_ROWS = 8;

/** The suggestion panel's height for `rows` rows: room for at most eight, plus its padding. */
export function panelHeight(rows: number): number {
  return Math.min(rows, MAX_PANEL_ROWS) * ROW_HEIGHT + 12;
}

export type LeadIcon = { type: 'magnifier' } | { type: 'globe' } | { type: 'image'; src: string };

function originOf(url: string): string | null {
  try {
    const origin = new URL(url).origin;
    return origin === 'null' ? null : origin;
  } catch {
    return null;
  }
}

/**
 * The icon at the left of the field: a magnifier for a search; for an address on the active
 * tab's origin, that tab's icon; else a globe. An image that failed to load shows the globe.
 */
export function leadIcon(
  text: string,
  activeTab: Pick<ChromeTab, 'url' | 'iconData'> | undefined,
  failedSrc: string | null,
): LeadIcon {
  const input = classifyInput(text);
  if (input.kind === 'search') {
    return { type: 'magnifier' };
  }
  const origin = originOf(input.target);
  const icon = activeTab?.iconData;
  if (origin !== null && activeTab && icon && originOf(activeTab.url) === origin && icon !== failedSrc) {
    return { type: 'image', src: icon };
  }
  return { type: 'globe' };
}

/** What the warm-up connects to: the typed address, else the first row's web target, else nothing. */
export function warmUpTarget(text: string, firstTarget: string | undefined): string | null {
  const input = classifyInput(text);
  if (input.kind === 'url') {
    // Only web addresses have a connection to warm.
    return WEB_URL.test(input.target) ? input.target : null;
  }
  return firstTarget !== undefined && WEB_URL.test(firstTarget) ? firstTarget : null;
}
