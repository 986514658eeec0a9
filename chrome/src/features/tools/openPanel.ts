// Opening a tool panel from the window.

import { invokeQuiet, windowLabel } from '../../shell/shell';
import { findBarPlacement, panelPlacement, type ButtonRect } from './geometry';
import type { ContentBounds } from '../../shell/records';

export const TOOL_WIDTHS = { saved: 320, share: 300, siteinfo: 300 } as const;
export type ToolbarTool = keyof typeof TOOL_WIDTHS;

export function buttonRect(element: Element | null): ButtonRect | null {
  if (!element) {
    return null;
  }
  const rect = element.getBoundingClientRect();
  return { right: rect.right, bottom: rect.bottom };
}

/** Shows `tool` under `button`, with its data and the anchor point. */
export function openToolPanel(tool: ToolbarTool, button: Element | null, data: Record<string, unknown>): void {
  const place = panelPlacement(buttonRect(button), TOOL_WIDTHS[tool]);
  invokeQuiet('show_tool_overlay', {
    tool,
    owner: windowLabel(),
    x: place.x,
    y: place.y,
    width: place.width,
    height: place.height,
    focusable: true,
    data: { ...data, ax: place.ax, ay: place.ay },
  });
}

export function openFindPanel(content: ContentBounds, tabId: string): void {
  invokeQuiet('show_tool_overlay', {
    tool: 'find',
    owner: windowLabel(),
    ...findBarPlacement(content),
    focusable: true,
    data: { tabId },
  });
}

export function hideToolPanel(tool: string): void {
  invokeQuiet('hide_tool_overlay', { tool, owner: windowLabel() });
}
