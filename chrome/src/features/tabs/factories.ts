// The two kinds of new tab.

import { defaultFavicon, displayHost } from '../address/address';
import { newTabId } from './ids';
import type { ChromeTab, TabPatch } from './types';

export function startTab(id: string = newTabId()): ChromeTab {
  return { id, title: 'New Tab', url: '', kind: 'start', status: 'idle' };
}

/** A web tab that starts loading the already-normalised `url`. */
export function webTab(url: string, id: string = newTabId()): ChromeTab {
  const favicon = defaultFavicon(url);
  const tab: ChromeTab = { id, title: displayHost(url), url, kind: 'web', status: 'loading' };
  return favicon === undefined ? tab : { ...tab, favicon };
}

/** What the active tab becomes when it navigates to the already-normalised `url`. */
export function navigationPatch(url: string): TabPatch {
  return {
    kind: 'web',
    url,
    title: displayHost(url),
    status: 'loading',
    error: undefined,
    favicon: defaultFavicon(url),
  };
}
