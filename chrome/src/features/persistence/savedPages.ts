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

/** A change of the saved list: a page added (first), or every entry of an address removed. */
export type SavedChange = { add: SavedPage } | { remove: string };

export function applySavedChange(list: readonly SavedPage[], change: SavedChange): SavedPage[] {
  if ('add' in change) {
    return [change.add, ...removeSaved(list, change.add.url)];
  }
  return removeSaved(list, change.remove);
}

/** The change a press of the save button makes: the page's removal when saved, else its addition. */
export function toggleChange(list: readonly SavedPage[], page: SavedPage): SavedChange {
  return isSaved(list, page.url) ? { remove: page.url } : { add: page };
}
