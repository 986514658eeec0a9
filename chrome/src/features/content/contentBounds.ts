// Where the active tab's web view goes: the content area, pushed below anything of the chrome
// that overlaps it (the chrome bar, an in-page suggestion list).

import type { ContentBounds } from '../../shell/geometry';

export const EMPTY_RECT: ContentBounds = { x: 0, y: 0, width: 0, height: 0 };

/**
 * `chromeBottom` is the chrome bar's bottom edge; `suggestionsBottom` the in-page suggestion
 * list's, or null when there is none.
 */
export function tabBounds(
  content: ContentBounds,
  chromeBottom: number,
  suggestionsBottom: number | null,
): ContentBounds {
  const top = Math.max(chromeBottom, suggestionsBottom ?? -Infinity, content.y);
  return {
    x: content.x,
    y: top,
    width: content.width,
    height: Math.max(0, content.height - (top - content.y)),
  };
}

export function rectOf(element: Element): ContentBounds {
  const { x, y, width, height } = element.getBoundingClientRect();
  return { x, y, width, height };
}
