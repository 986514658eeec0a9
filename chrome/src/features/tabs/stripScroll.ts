// The maths of the tab strip's sideways scrolling: what a wheel turn moves, and where the
// strip scrolls to keep a tab in view.

/** DOM wheel delta modes. */
export const WHEEL_PIXELS = 0;
export const WHEEL_LINES = 1;
export const WHEEL_PAGES = 2;

/** Pixels one wheel line moves the strip. */
export const LINE_PIXELS = 40;

export interface WheelTurn {
  deltaX: number;
  deltaY: number;
  deltaMode: number;
}

/**
 * How far, in pixels, a wheel turn moves the strip sideways. The ordinary (vertical) wheel
 * scrolls the strip as well as a sideways one: the larger of the two axes wins.
 */
export function wheelScrollDelta(turn: WheelTurn, pageWidth: number): number {
  const delta = Math.abs(turn.deltaY) > Math.abs(turn.deltaX) ? turn.deltaY : turn.deltaX;
  if (!Number.isFinite(delta)) {
    return 0;
  }
  if (turn.deltaMode === WHEEL_LINES) {
    return delta * LINE_PIXELS;
  }
  if (turn.deltaMode === WHEEL_PAGES) {
    return delta * Math.max(0, pageWidth);
  }
  return delta;
}

/** A scroll offset kept between the start and the end of the scrollable width. */
export function clampScroll(left: number, scrollWidth: number, viewWidth: number): number {
  const max = Math.max(0, scrollWidth - viewWidth);
  return Math.min(max, Math.max(0, left));
}

/**
 * The scroll offset that brings the span [start, end) (in the scroller's content coordinates)
 * into a view `viewWidth` wide with `margin` pixels to spare on each side, moving as little as
 * possible; a span wider than the view aligns its start.
 */
export function revealScroll(scrollLeft: number, viewWidth: number, start: number, end: number, margin = 0): number {
  const from = start - margin;
  const to = end + margin;
  if (from < scrollLeft || to - from > viewWidth) {
    return Math.max(0, from);
  }
  if (to > scrollLeft + viewWidth) {
    return to - viewWidth;
  }
  return scrollLeft;
}
