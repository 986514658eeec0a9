// The cloud copy of the window's lists, read once per window after the sign-in: its values
// pass the same entry-by-entry readers as the local store's, and only web addresses are taken
// from it. Its session is offered when no web tab is open; its saved pages that the window
// does not know yet go after the local ones.

import type { ChromeTab } from '../tabs/types';
import { savedFromValue, sessionFromValue, type SavedPage, type SessionSnapshot } from './storedValues';

/** Most tabs taken from a cloud session, and most pages from its saved list. */
export const CLOUD_SESSION_TABS_LIMIT = 500;
export const CLOUD_SAVED_LIMIT = 2000;

export function isWebAddress(url: string): boolean {
  try {
    const { protocol } = new URL(url);
    return protocol === 'http:' || protocol === 'https:';
  } catch {
    return false;
  }
}

/** The cloud's session, or null when it has no web tab to offer. */
export function readCloudSession(value: unknown): SessionSnapshot | null {
  const session = sessionFromValue(value).value;
  if (!session) {
    return null;
  }
  // Indices count the tabs as stored; the active tab keeps its place among those taken.
  const active = session.tabs[session.activeIndex];
  const tabs = session.tabs.filter((tab) => isWebAddress(tab.url)).slice(0, CLOUD_SESSION_TABS_LIMIT);
  if (tabs.length === 0) {
    return null;
  }
  const activeIndex = active === undefined ? -1 : tabs.indexOf(active);
  const named = new Set(tabs.map((tab) => tab.groupId));
  const groups = session.groups.filter((group) => named.has(group.id));
  return { tabs, groups, activeIndex, savedAt: session.savedAt };
}

/** The cloud's saved pages with web addresses, each address once. */
export function readCloudSaved(value: unknown): SavedPage[] {
  const seen = new Set<string>();
  const pages: SavedPage[] = [];
  for (const page of savedFromValue(value)) {
    if (pages.length >= CLOUD_SAVED_LIMIT) {
      break;
    }
    if (isWebAddress(page.url) && !seen.has(page.url)) {
      seen.add(page.url);
      pages.push(page);
    }
  }
  return pages;
}

/**
 * Whether the cloud session becomes the restore offer: not in a private window, and while no
 * web tab is open other than the service's own pages (the read follows the identity a service
 * tab of this window reported, so one of those is always open).
 */
export function offersCloudSession(
  session: SessionSnapshot | null,
  tabs: readonly ChromeTab[],
  incognito: boolean,
  isServiceAddress: (url: string) => boolean,
): session is SessionSnapshot {
  if (incognito || !session || session.tabs.length === 0) {
    return false;
  }
  return !tabs.some((tab) => tab.kind === 'web' && !isServiceAddress(tab.url));
}

/** The cloud's pages whose address the local list does not hold, to go after the local ones. */
export function unseenSaved(local: readonly SavedPage[], cloud: readonly SavedPage[]): SavedPage[] {
  const known = new Set(local.map((page) => page.url));
  return cloud.filter((page) => !known.has(page.url));
}
