// How a "tab://icon" report changes its tab. The tab's own engine loaded the page's icon and
// the shell hands over its pixels as a PNG data URL: the chrome never loads a page's icon URL.

import type { TabIconPayload } from '../../shell/records';
import type { TabPatch } from './types';

export const ICON_DATA_PREFIX = 'data:image/png;base64,';
/** 32 KiB of PNG, in base64. */
const MAX_ICON_BASE64 = Math.ceil((32 * 1024) / 3) * 4;
const BASE64 = /^[A-Za-z0-9+/]+={0,2}$/;

/** Whether `data` is an icon the strip may draw: a PNG data URL of bounded size. */
export function isIconData(data: string): boolean {
  if (!data.startsWith(ICON_DATA_PREFIX)) {
    return false;
  }
  const encoded = data.slice(ICON_DATA_PREFIX.length);
  return encoded.length > 0 && encoded.length <= MAX_ICON_BASE64 && BASE64.test(encoded);
}

/**
 * The payload's fields, or null when it lacks a string tab id or its data is neither empty
 * (the page shows no icon) nor an icon the strip may draw.
 */
export function readTabIcon(payload: unknown): TabIconPayload | null {
  if (typeof payload !== 'object' || payload === null) {
    return null;
  }
  const { tabId, data } = payload as Record<string, unknown>;
  if (typeof tabId !== 'string' || typeof data !== 'string') {
    return null;
  }
  return data === '' || isIconData(data) ? { tabId, data } : null;
}

/** Empty data clears the icon: the tab falls back to its default one. */
export function iconPatch(event: TabIconPayload): TabPatch {
  return { iconData: event.data === '' ? undefined : event.data };
}
