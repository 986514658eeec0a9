import { describe, expect, it } from 'vitest';

import { lifecyclePatch, readLifecycle } from './lifecycle';

describe('lifecycle events', () => {
  it.each([
    ['error without text reads Failed to load', { phase: 'error' }, { status: 'error', error: 'Failed to load' }],
    ['error keeps its text', { phase: 'error', error: 'DNS' }, { status: 'error', error: 'DNS' }],
    [
      'error takes the address that failed',
      { phase: 'error', url: 'http://127.0.0.1:9/', error: 'Refused' },
      { status: 'error', error: 'Refused', url: 'http://127.0.0.1:9/' },
    ],
    [
      'ready takes a non-empty title and favicon',
      { phase: 'ready', title: 'Hi', favicon: 'https://x/f.png' },
      { status: 'ready', error: undefined, title: 'Hi', favicon: 'https://x/f.png' },
    ],
    ['ready ignores empty title and favicon', { phase: 'ready', title: '', favicon: '' }, { status: 'ready', error: undefined }],
    ['loading takes the url', { phase: 'loading', url: 'https://b/' }, { status: 'loading', error: undefined, url: 'https://b/' }],
    ['another phase counts as loading', { phase: 'committed', url: '' }, { status: 'loading', error: undefined }],
  ])('%s', (_case, event, patch) => {
    expect(lifecyclePatch(readLifecycle({ tabId: 't1', ...event })!)).toEqual(patch);
  });

  it.each([[null], ['t1'], [{ phase: 'ready' }], [{ tabId: 1, phase: 'ready' }]])(
    'rejects the malformed payload %j',
    (payload) => {
      expect(readLifecycle(payload)).toBeNull();
    },
  );
});
