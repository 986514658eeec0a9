import { describe, expect, it } from 'vitest';

import { passedThreshold, releasedOutside } from './useStripDrag';

describe('releasedOutside', () => {
  const strip = { left: 0, top: 0, right: 1280, bottom: 40 };
  it.each([
    [{ x: 10, y: 10 }, false],
    [{ x: 1280, y: 40 }, false],
    [{ x: 0, y: 0 }, false],
    [{ x: 10, y: 40.5 }, true],
    [{ x: -1, y: 10 }, true],
    [{ x: 1281, y: 10 }, true],
    [{ x: 600, y: 400 }, true],
    [{ x: 10, y: -5 }, true],
  ])('%j is outside the strip: %s', (point, outside) => {
    expect(releasedOutside(point, strip)).toBe(outside);
  });
});

describe('passedThreshold', () => {
  it.each([
    [{ x: 4, y: 0 }, false],
    [{ x: 3, y: 3 }, false],
    [{ x: 5, y: 0 }, true],
    [{ x: -3, y: -4 }, true],
  ])('a move by %j starts a drag: %s', (move, drags) => {
    expect(passedThreshold({ x: 100, y: 20 }, { x: 100 + move.x, y: 20 + move.y })).toBe(drags);
  });
});
