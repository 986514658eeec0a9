import { describe, expect, it } from 'vitest';

import { tabBounds } from './contentBounds';

describe('tabBounds', () => {
  const content = { x: 0, y: 84, width: 1200, height: 700 };
  it.each([
    ['equals the content area below the chrome bar', 84, null, { x: 0, y: 84, width: 1200, height: 700 }],
    ['starts below an open suggestion list', 84, 400, { x: 0, y: 400, width: 1200, height: 384 }],
    ['starts below a chrome bar that overlaps the area', 100, null, { x: 0, y: 100, width: 1200, height: 684 }],
    ['never gets a negative height', 84, 2000, { x: 0, y: 2000, width: 1200, height: 0 }],
  ])('%s', (_case, chromeBottom, suggestionsBottom, bounds) => {
    expect(tabBounds(content, chromeBottom, suggestionsBottom)).toEqual(bounds);
  });
});
