// The window's recently opened addresses, most recent first.

export const RECENTS_LIMIT = 25;

/** Puts `url` at the front, drops any older copy of it and keeps the first 25. */
export function pushRecent(recents: readonly string[], url: string): string[] {
  return [url, ...recents.filter((entry) => entry !== url)].slice(0, RECENTS_LIMIT);
}
