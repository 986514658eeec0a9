// The saved-pages list, newest first.

import type { SavedPage } from './storedValues';

export function isSaved(list: readonly SavedPage[], url: string): boolean {
  return url !== '' && list.some((page) => page.url === url);
}

/** Every entry with `url` goes (a list merged from two places may hold it twice). */
export function removeSaved(list: readonly SavedPage[], url: string): SavedPage[] {
  return list.filter((page) => page.url !== url);
}

/** Removes the page when saved, else puts it first. */
export function toggleSaved(list: readonly SavedPage[], page: SavedPage): SavedPage[] {
  return isSaved(list, page.url) ? removeSaved(list, page.url) : [page, ...list];
}
