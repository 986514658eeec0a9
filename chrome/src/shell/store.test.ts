import { afterEach, describe, expect, it } from 'vitest';

import { readStore, writeStore } from './store';

describe('store without the shell', () => {
  afterEach(() => localStorage.clear());

  it('keeps values in local storage under vessaro.store. and the key', async () => {
    await writeStore('recents', '["https://a/"]');
    expect(localStorage.getItem('vessaro.store.recents')).toBe('["https://a/"]');
    expect(await readStore('recents')).toBe('["https://a/"]');
  });

  it('reads a key never written as null', async () => {
    expect(await readStore('blocking-off')).toBeNull();
  });
});
