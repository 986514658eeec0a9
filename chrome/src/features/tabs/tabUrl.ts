// How a "tab://url" report changes its tab: the address of the document its web view shows now
// (after redirects, fragment jumps and history.pushState) and where its history can go.

import type { TabUrlPayload } from '../../shell/records';
import type { ChromeTab, TabPatch } from './types';

/** The longest address the shell hands over; a longer one is not taken. */
export const MAX_REPORTED_URL = 8192;

/** The payload's fields, or null when one is missing, of the wrong type or the address is empty or too long. */
export function readTabUrl(payload: unknown): TabUrlPayload | null {
  if (typeof payload !== 'object' || payload === null) {
    return null;
  }
  const { tabId, url, canGoBack, canGoForward } = payload as Record<string, unknown>;
  if (
    typeof tabId !== 'string' ||
    typeof url !== 'string' ||
    url === '' ||
    url.length > MAX_REPORTED_URL ||
    typeof canGoBack !== 'boolean' ||
    typeof canGoForward !== 'boolean'
  ) {
    return null;
  }
  return { tabId, url, canGoBack, canGoForward };
}

/**
 * The patch for the tab the report names, or null when it changes nothing: only a web tab has
 * a web view to report on, and a tab showing its error page keeps the address that failed.
 */
export function tabUrlPatch(tab: ChromeTab, event: TabUrlPayload): TabPatch | null {
  if (tab.kind !== 'web' || tab.status === 'error') {
    return null;
  }
  if (tab.url === event.url && !!tab.canGoBack === event.canGoBack && !!tab.canGoForward === event.canGoForward) {
    return null;
  }
  return { url: event.url, canGoBack: event.canGoBack, canGoForward: event.canGoForward };
}
