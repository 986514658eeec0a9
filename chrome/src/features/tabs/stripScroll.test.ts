import { describe, expect, it } from 'vitest';

import { clampScroll, LINE_PIXELS, revealScroll, WHEEL_LINES, WHEEL_PAGES, WHEEL_PIXELS, wheelScrollDelta } from './stripScroll';

describe('wheelScrollDelta', () => {
  it.each([
    ['a vertical wheel down scrolls right', { deltaX: 0, deltaY: 53, deltaMode: WHEEL_PIXELS }, 53],
    ['a vertical wheel up scrolls left', { deltaX: 0, deltaY: -53, deltaMode: WHEEL_PIXELS }, -53],
    ['a sideways wheel scrolls sideways', { deltaX: -30, deltaY: 0, deltaMode: WHEEL_PIXELS }, -30],
    ['the larger axis wins', { deltaX: 4, deltaY: -20, deltaMode: WHEEL_PIXELS }, -20],
    ['a mostly sideways touchpad swipe follows its sideways part', { deltaX: 25, deltaY: 3, deltaMode: WHEEL_PIXELS }, 25],
    ['lines turn into pixels', { deltaX: 0, deltaY: 3, deltaMode: WHEEL_LINES }, 3 * LINE_PIXELS],
    ['pages move by the strip width', { deltaX: 0, deltaY: -1, deltaMode: WHEEL_PAGES }, -600],
    ['no movement moves nothing', { deltaX: 0, deltaY: 0, deltaMode: WHEEL_PIXELS }, 0],
    ['a nonsense delta moves nothing', { deltaX: 0, deltaY: Number.NaN, deltaMode: WHEEL_PIXELS }, 0],
  ])('%s', (_case, turn, pixels) => {
    expect(wheelScrollDelta(turn, 600)).toBe(pixels);
  });
});

describe('clampScroll', () => {
  it.each([
    [-10, 1000, 400, 0],
    [250, 1000, 400, 250],
    [900, 1000, 400, 600],
    [50, 300, 400, 0],
  ])('offset %d in %d wide content seen %d wide is %d', (left, scrollWidth, view, expected) => {
    expect(clampScroll(left, scrollWidth, view)).toBe(expected);
  });
});

describe('revealScroll', () => {
  // A 400 px view scrolled to 1000, with tabs 124 px apart.
  it.each([
    ['a tab in view stays put', 1100, 1220, 1000],
    ['a tab cut at the right edge scrolls left just enough', 1300, 1420, 1020 + 8],
    ['a tab past the right edge comes in at the right', 2000, 2120, 1720 + 8],
    ['a tab cut at the left edge aligns its start', 950, 1070, 950 - 8],
    ['a tab before the start aligns its start', 100, 220, 100 - 8],
    ['the first tab scrolls to the very start', 0, 120, 0],
    ['a span wider than the view aligns its start', 1200, 1700, 1200 - 8],
  ])('%s', (_case, start, end, expected) => {
    expect(revealScroll(1000, 400, start, end, 8)).toBe(expected);
  });
});
