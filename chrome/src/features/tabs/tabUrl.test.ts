import { describe, expect, it } from 'vitest';

import { navigationPatch, startTab, webTab } from './factories';
import { lifecyclePatch } from './lifecycle';
import { tabsReducer } from './reducer';
import { MAX_REPORTED_URL, readTabUrl, tabUrlPatch } from './tabUrl';
import type { ChromeState, ChromeTab } from './types';

const report = { tabId: 't1', url: 'https://a.example/sub/', canGoBack: true, canGoForward: false };

describe('tab address events', () => {
  it.each([
    ['a committed address', report],
    ['the longest address', { ...report, url: `https://a.example/?q=${'a'.repeat(MAX_REPORTED_URL - 21)}` }],
  ])('reads %s', (_case, payload) => {
    expect(readTabUrl(payload)).toEqual(payload);
  });

  it.each([
    ['nothing', null],
    ['a string', 'https://a.example/'],
    ['no tab id', { ...report, tabId: undefined }],
    ['an empty address', { ...report, url: '' }],
    ['a numeric address', { ...report, url: 1 }],
    ['a longer address', { ...report, url: `https://a.example/?q=${'a'.repeat(MAX_REPORTED_URL)}` }],
    ['history flags as text', { ...report, canGoBack: 'true' }],
    ['no forward flag', { tabId: 't1', url: 'https://a.example/', canGoBack: false }],
  ])('rejects %s', (_case, payload) => {
    expect(readTabUrl(payload)).toBeNull();
  });

  const loading = webTab('https://a.example/sub', 't1');
  it.each<[string, ChromeTab, ChromeTab | null]>([
    [
      'a redirect moves a loading tab to the address it committed',
      loading,
      { ...loading, url: 'https://a.example/sub/', canGoBack: true, canGoForward: false },
    ],
    [
      'a fragment jump or pushState moves a loaded tab',
      { ...loading, status: 'ready', url: 'https://a.example/sub/#top', canGoBack: true, canGoForward: true },
      { ...loading, status: 'ready', url: 'https://a.example/sub/', canGoBack: true, canGoForward: false },
    ],
    ['the same address and history change nothing', { ...loading, ...report }, null],
    ['a start tab has no web view to follow', startTab('t1'), null],
    [
      'a tab showing its error page keeps the address that failed',
      { ...loading, ...lifecyclePatch({ tabId: 't1', phase: 'error' }) } as ChromeTab,
      null,
    ],
  ])('%s', (_case, tab, expected) => {
    const patch = tabUrlPatch(tab, report);
    if (expected === null) {
      expect(patch).toBeNull();
      return;
    }
    const state: ChromeState = { tabs: [tab], groups: [], activeId: 't1' };
    expect(tabsReducer(state, { type: 'update', id: 't1', patch: patch! }).tabs[0]).toEqual(expected);
  });

  it('keeps the history flags across a navigation the chrome starts until the tab reports again', () => {
    const tab: ChromeTab = { ...webTab('https://a.example/', 't1'), status: 'ready', canGoBack: true };
    const state: ChromeState = { tabs: [tab], groups: [], activeId: 't1' };
    const navigated = tabsReducer(state, { type: 'update', id: 't1', patch: navigationPatch('https://b.example/') });
    expect(navigated.tabs[0]).toMatchObject({ url: 'https://b.example/', canGoBack: true });
  });
});
