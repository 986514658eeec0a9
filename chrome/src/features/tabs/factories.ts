// The two kinds of new tab.

import { displayHost } from '../address/address';
import { newTabId } from './ids';
import type { ChromeTab, TabPatch } from './types';

export function startTab(id: string = newTabId()): ChromeTab {
  return { id, title: 'New Tab', url: '', kind: 'start', status: 'idle' };
}

/** A web tab that starts loading the already-normalised `url`; its icon comes from its tab. */
export function webTab(url: string, id: string = newTabId()): ChromeTab {
  return { id, title: displayHost(url), url, kind: 'web', status: 'loading' };
}

/**
 * What the active tab becomes when it navigates to the already-normalised `url`. The icon it
 * shows stays until its tab reports the new page's (or none).
 */
export function navigationPatch(url: string): TabPatch {
  return {
    kind: 'web',
    url,
    title: displayHost(url),
    status: 'loading',
    error: undefined,
    favicon: undefined,
  };
}
