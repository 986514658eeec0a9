import { describe, expect, it } from 'vitest';

import { readTearoffSeed } from './tearoff';

describe('readTearoffSeed', () => {
  it.each([
    ['no seed', {}, null],
    ['a seed that is not an object', { __VESSARO_TEAROFF__: 'https://a' }, null],
    ['a seed without a string url', { __VESSARO_TEAROFF__: { url: 3, incognito: true } }, null],
    ['a torn-off tab', { __VESSARO_TEAROFF__: { url: 'https://a/', title: 'A' } }, { url: 'https://a/', incognito: false }],
    ['a private window', { __VESSARO_TEAROFF__: { url: '', incognito: true } }, { url: '', incognito: true }],
    ['incognito that is not exactly true', { __VESSARO_TEAROFF__: { url: '', incognito: 'true' } }, { url: '', incognito: false }],
    ['an early tab', { __VESSARO_TEAROFF__: { url: 'https://a/', tab: 'early-1z' } }, { url: 'https://a/', incognito: false, tab: 'early-1z' }],
    ['a tab that is not an id', { __VESSARO_TEAROFF__: { url: 'https://a/', tab: 'a/b' } }, { url: 'https://a/', incognito: false }],
  ])('reads %s', (_case, globals, seed) => {
    expect(readTearoffSeed(globals)).toEqual(seed);
  });
});
