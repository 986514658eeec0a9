// The strip's sideways scrolling once its tabs no longer fit: the mouse wheel (also the
// ordinary vertical one) scrolls it, and the active tab is kept in view as tabs come and go,
// become active or the window changes size.

import { useEffect, type RefObject } from 'react';

import { clampScroll, revealScroll, wheelScrollDelta } from './stripScroll';

/** Room left beside the active tab when the strip scrolls to it. */
const REVEAL_MARGIN = 8;

export function useStripScroll(
  strip: RefObject<HTMLElement | null>,
  scroller: RefObject<HTMLElement | null>,
  activeId: string | null,
  tabCount: number,
): void {
  useEffect(() => {
    const area = strip.current;
    if (!area) {
      return;
    }
    const onWheel = (event: WheelEvent) => {
      const view = scroller.current;
      // Control with the wheel belongs to zooming.
      if (!view || event.ctrlKey || view.scrollWidth <= view.clientWidth) {
        return;
      }
      const next = clampScroll(
        view.scrollLeft + wheelScrollDelta(event, view.clientWidth),
        view.scrollWidth,
        view.clientWidth,
      );
      event.preventDefault();
      view.scrollLeft = next;
    };
    area.addEventListener('wheel', onWheel, { passive: false });
    return () => area.removeEventListener('wheel', onWheel);
  }, [strip, scroller]);

  useEffect(() => {
    const view = scroller.current;
    if (!view) {
      return;
    }
    const reveal = () => {
      const tab = view.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]');
      if (!tab || view.scrollWidth <= view.clientWidth) {
        return;
      }
      const viewBox = view.getBoundingClientRect();
      const tabBox = tab.getBoundingClientRect();
      const start = tabBox.left - viewBox.left + view.scrollLeft;
      view.scrollLeft = revealScroll(view.scrollLeft, view.clientWidth, start, start + tabBox.width, REVEAL_MARGIN);
    };
    reveal();
    // The strip narrows or widens with the window; the active tab stays where it can be seen.
    if (typeof ResizeObserver === 'undefined') {
      return;
    }
    const observer = new ResizeObserver(reveal);
    observer.observe(view);
    return () => observer.disconnect();
  }, [scroller, activeId, tabCount]);
}
