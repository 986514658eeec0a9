// What a tool page reads from the data its window gave when showing it. Fields of the wrong
// type count as absent; lists keep only well-formed entries.

import type { SavedPage } from '../persistence/storedValues';

function record(data: unknown): Record<string, unknown> {
  return typeof data === 'object' && data !== null && !Array.isArray(data) ? (data as Record<string, unknown>) : {};
}

function text(value: unknown): string {
  return typeof value === 'string' ? value : '';
}

export interface Anchor {
  ax?: number;
  ay?: number;
}

export function readAnchor(data: unknown): Anchor {
  const { ax, ay } = record(data);
  return {
    ...(typeof ax === 'number' ? { ax } : {}),
    ...(typeof ay === 'number' ? { ay } : {}),
  };
}

export function readSavedData(data: unknown): SavedPage[] {
  const { saved } = record(data);
  if (!Array.isArray(saved)) {
    return [];
  }
  return saved.flatMap((entry): SavedPage[] => {
    const page = record(entry);
    if (typeof page.url !== 'string' || typeof page.title !== 'string') {
      return [];
    }
    const savedAt = typeof page.savedAt === 'number' ? page.savedAt : 0;
    return [{ url: page.url, title: page.title, savedAt, ...(typeof page.favicon === 'string' ? { favicon: page.favicon } : {}) }];
  });
}

export function readShareData(data: unknown): { url: string; title: string } {
  const { url, title } = record(data);
  return { url: text(url), title: text(title) };
}

export function readSiteInfoData(data: unknown): { origin: string; protectionOn: boolean } {
  const { origin, protectionOn } = record(data);
  return { origin: text(origin), protectionOn: protectionOn !== false };
}

export function readFindData(data: unknown): { tabId: string } {
  return { tabId: text(record(data).tabId) };
}

/** A url payload of "saved://open" and "saved://remove": its url, or null. */
export function readUrlPayload(payload: unknown): string | null {
  const { url } = record(payload);
  return typeof url === 'string' && url !== '' ? url : null;
}

/** "tab://find-result" for a tab: whether a match was found, or null for another tab or a bad payload. */
export function readFindResult(payload: unknown, tabId: string): boolean | null {
  const result = record(payload);
  return result.tabId === tabId && typeof result.found === 'boolean' ? result.found : null;
}

/** The host a saved row shows: the URL's host with its port, or the text itself. */
export function rowHost(url: string): string {
  try {
    const host = new URL(url).host;
    return host === '' ? url : host;
  } catch {
    return url;
  }
}
