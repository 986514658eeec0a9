// How a "tab://lifecycle" report changes its tab.

import type { LifecyclePayload, LifecyclePhase } from '../../shell/records';
import type { TabPatch } from './types';

const PHASES: Record<LifecyclePhase, true> = { loading: true, ready: true, error: true };

/** A phase this chrome does not know stands for a page still on its way. */
function readPhase(phase: string): LifecyclePhase {
  return Object.hasOwn(PHASES, phase) ? (phase as LifecyclePhase) : 'loading';
}

/**
 * The payload's fields, or null when it lacks a tab id or a phase. Members of the wrong type
 * count as absent and an unknown phase reads as "loading".
 */
export function readLifecycle(payload: unknown): LifecyclePayload | null {
  if (typeof payload !== 'object' || payload === null) {
    return null;
  }
  const record = payload as Record<string, unknown>;
  if (typeof record.tabId !== 'string' || typeof record.phase !== 'string') {
    return null;
  }
  const text = (key: string) => (typeof record[key] === 'string' ? (record[key] as string) : undefined);
  return {
    tabId: record.tabId,
    phase: readPhase(record.phase),
    url: text('url'),
    title: text('title'),
    favicon: text('favicon'),
    error: text('error'),
  };
}

/** An error text belongs only to the "error" status, so every other phase clears it. */
export function lifecyclePatch(event: LifecyclePayload): TabPatch {
  switch (event.phase) {
    case 'error':
      // The address that failed, which the engine may have replaced by an empty document, and
      // which a page's own navigation may not have reported before.
      return { status: 'error', error: event.error || 'Failed to load', ...(event.url ? { url: event.url } : {}) };
    case 'ready':
      return {
        status: 'ready',
        error: undefined,
        ...(event.title ? { title: event.title } : {}),
        ...(event.favicon ? { favicon: event.favicon } : {}),
      };
    case 'loading':
      return { status: 'loading', error: undefined, ...(event.url ? { url: event.url } : {}) };
  }
}
