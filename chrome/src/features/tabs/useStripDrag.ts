// Dragging a tab out of the strip, with pointer events: the web engine's own drag and drop
// loses the pointer once it leaves the window, while a captured pointer keeps reporting where
// it is until the button goes up, wherever that is. A drag released outside the strip's
// rectangle, in a window with more than one tab, becomes a drag-out one task later: that wait
// lets a drop handled inside the strip (which then marks the drag) win.

import { useMemo, useRef, useState, type MouseEvent, type PointerEvent, type RefObject } from 'react';

import type { CursorScreen } from '../../shell/records';
import { inShell } from '../../shell/shell';
import type { ChromeState } from './types';

/** How far the pointer must move with the button down before a press becomes a drag. */
export const DRAG_THRESHOLD = 5;

interface ActiveDrag {
  id: string;
  pointerId: number;
  startX: number;
  startY: number;
  dragging: boolean;
  /** Set when a drop inside the strip took care of the drag. */
  handled: boolean;
}

interface Point {
  x: number;
  y: number;
}

interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/** Whether a release point lies outside a rectangle (its edges count as inside). */
export function releasedOutside(point: Point, box: Box): boolean {
  return point.x < box.left || point.x > box.right || point.y < box.top || point.y > box.bottom;
}

/** Whether the pointer moved far enough from where it was pressed to start a drag. */
export function passedThreshold(start: Point, now: Point): boolean {
  return Math.hypot(now.x - start.x, now.y - start.y) >= DRAG_THRESHOLD;
}

export interface TabDragHandlers {
  onPointerDown: (event: PointerEvent<HTMLElement>) => void;
  onPointerMove: (event: PointerEvent<HTMLElement>) => void;
  onPointerUp: (event: PointerEvent<HTMLElement>) => void;
  onPointerCancel: (event: PointerEvent<HTMLElement>) => void;
  /** Swallows the click that ends a drag, so it does not also activate the tab. */
  onClickCapture: (event: MouseEvent<HTMLElement>) => void;
}

export interface StripDrag {
  /** The tab being dragged, for its `tab-dragging` mark. */
  draggingId: string | null;
  tabHandlers: (id: string) => TabDragHandlers;
}

export function useStripDrag(
  strip: RefObject<HTMLElement | null>,
  currentState: () => ChromeState,
  dragOutTab: (id: string, cursor: CursorScreen) => void,
): StripDrag {
  const drag = useRef<ActiveDrag | null>(null);
  const swallowClick = useRef(false);
  const [draggingId, setDraggingId] = useState<string | null>(null);

  return useMemo<StripDrag>(() => {
    const end = () => {
      drag.current = null;
      setDraggingId(null);
    };
    const ours = (event: PointerEvent<HTMLElement>) =>
      drag.current !== null && drag.current.pointerId === event.pointerId ? drag.current : null;

    return {
      draggingId,
      tabHandlers: (id) => ({
        onPointerDown: (event) => {
          swallowClick.current = false;
          if (event.button !== 0 || !event.isPrimary) {
            return;
          }
          drag.current = {
            id,
            pointerId: event.pointerId,
            startX: event.clientX,
            startY: event.clientY,
            dragging: false,
            handled: false,
          };
        },
        onPointerMove: (event) => {
          const current = ours(event);
          if (!current || current.dragging) {
            return;
          }
          if (!passedThreshold({ x: current.startX, y: current.startY }, { x: event.clientX, y: event.clientY })) {
            return;
          }
          current.dragging = true;
          // From here the tab hears the pointer wherever it goes, until the button goes up.
          event.currentTarget.setPointerCapture(event.pointerId);
          setDraggingId(current.id);
        },
        onPointerUp: (event) => {
          const ended = ours(event);
          end();
          if (!ended?.dragging) {
            return;
          }
          swallowClick.current = true;
          const box = strip.current?.getBoundingClientRect();
          const release = { x: event.clientX, y: event.clientY };
          const cursor = { x: event.screenX, y: event.screenY };
          const dragsOut = box !== undefined && releasedOutside(release, box) && currentState().tabs.length > 1 && inShell();
          setTimeout(() => {
            if (dragsOut && !ended.handled) {
              dragOutTab(ended.id, cursor);
            }
          }, 0);
        },
        onPointerCancel: (event) => {
          if (ours(event)) {
            end();
          }
        },
        onClickCapture: (event) => {
          if (swallowClick.current) {
            swallowClick.current = false;
            event.stopPropagation();
            event.preventDefault();
          }
        },
      }),
    };
  }, [draggingId, strip, currentState, dragOutTab]);
}
