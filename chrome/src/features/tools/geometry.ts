// Where tool panels go: anchored under the button that opened them, growing leftward and
// downward from its bottom-right corner, and sized by their own content.

import type { ContentBounds } from '../../shell/records';

export const PANEL_MARGIN = 8;
export const PANEL_GAP = 6;
export const PANEL_MAX_WIDTH = 460;
export const PANEL_MAX_HEIGHT = 560;
export const PANEL_START_HEIGHT = 140;
export const FIND_WIDTH = 340;
export const FIND_HEIGHT = 44;

export interface ButtonRect {
  right: number;
  bottom: number;
}

export interface PanelPlacement {
  x: number;
  y: number;
  width: number;
  height: number;
  /** The anchor point handed to the panel: the button's right edge and its bottom + 6. */
  ax: number;
  ay: number;
}

/** Where a panel of `width` opens under `button` (220, 56 when there is none). */
export function panelPlacement(button: ButtonRect | null, width: number): PanelPlacement {
  const right = button ? button.right : 220;
  const top = button ? button.bottom + PANEL_GAP : 56;
  return { x: Math.max(PANEL_MARGIN, right - width), y: top, width, height: PANEL_START_HEIGHT, ax: right, ay: top };
}

/** The find bar's place: the top-right corner of the content area. */
export function findBarPlacement(content: ContentBounds): { x: number; y: number; width: number; height: number } {
  return {
    x: Math.max(PANEL_MARGIN, content.x + content.width - FIND_WIDTH - 16),
    y: content.y + 10,
    width: FIND_WIDTH,
    height: FIND_HEIGHT,
  };
}

export interface PanelSize {
  width: number;
  height: number;
}

/**
 * The resize a panel asks for after measuring its content (`scrollWidth`, `scrollHeight`), or
 * null when there is nothing to ask: a size that is not positive, or within 2 px of the last.
 */
export function selfSize(
  measured: { scrollWidth: number; scrollHeight: number },
  last: PanelSize | null,
  anchor: { ax?: unknown; ay?: unknown },
): { x: number; y: number; width: number; height: number } | null {
  const width = Math.min(Math.ceil(measured.scrollWidth), PANEL_MAX_WIDTH);
  const height = Math.min(Math.ceil(measured.scrollHeight), PANEL_MAX_HEIGHT);
  if (!(width > 0) || !(height > 0)) {
    return null;
  }
  if (last && Math.abs(width - last.width) <= 2 && Math.abs(height - last.height) <= 2) {
    return null;
  }
  const ax = typeof anchor.ax === 'number' && Number.isFinite(anchor.ax) ? anchor.ax : null;
  const ay = typeof anchor.ay === 'number' && Number.isFinite(anchor.ay) ? anchor.ay : null;
  return { x: ax === null ? 0 : Math.max(PANEL_MARGIN, ax - width), y: ay ?? 0, width, height };
}
