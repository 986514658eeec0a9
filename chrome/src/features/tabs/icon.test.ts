import { describe, expect, it } from 'vitest';

import { navigationPatch, webTab } from './factories';
import { iconPatch, readTabIcon } from './icon';
import { tabsReducer } from './reducer';
import type { ChromeState } from './types';

const png = 'data:image/png;base64,iVBORw0KGgo=';
// 32 KiB of PNG is 43 692 characters of base64.
const largest = `data:image/png;base64,${'A'.repeat(43688)}AAA=`;

describe('tab icon events', () => {
  it.each([
    ['a PNG', { tabId: 't1', data: png }],
    ['no icon any more', { tabId: 't1', data: '' }],
    ['the largest PNG', { tabId: 't1', data: largest }],
  ])('reads %s', (_case, payload) => {
    expect(readTabIcon(payload)).toEqual(payload);
  });

  it.each([
    ['nothing', null],
    ['a string', 't1'],
    ['no tab id', { data: png }],
    ['a numeric tab id', { tabId: 1, data: png }],
    ['no data', { tabId: 't1' }],
    ['an icon address', { tabId: 't1', data: 'https://tracker.example/icon.png' }],
    ['another image type', { tabId: 't1', data: 'data:image/svg+xml;base64,PHN2Zz4=' }],
    ['a PNG without data', { tabId: 't1', data: 'data:image/png;base64,' }],
    ['markup in the data', { tabId: 't1', data: 'data:image/png;base64,AA"><script>' }],
    ['a larger PNG', { tabId: 't1', data: `data:image/png;base64,${'A'.repeat(43696)}` }],
  ])('rejects %s', (_case, payload) => {
    expect(readTabIcon(payload)).toBeNull();
  });

  it('sets the icon data and clears it for an empty one, leaving the icon address alone', () => {
    const state: ChromeState = {
      tabs: [{ ...webTab('https://a.example/', 't1'), favicon: 'https://a.example/i.png' }],
      groups: [],
      activeId: 't1',
    };
    const shown = tabsReducer(state, { type: 'update', id: 't1', patch: iconPatch({ tabId: 't1', data: png }) });
    expect(shown.tabs[0]).toMatchObject({ iconData: png, favicon: 'https://a.example/i.png' });
    const cleared = tabsReducer(shown, { type: 'update', id: 't1', patch: iconPatch({ tabId: 't1', data: '' }) });
    expect(cleared.tabs[0]).not.toHaveProperty('iconData');
    expect(cleared.tabs[0]).toHaveProperty('favicon', 'https://a.example/i.png');
  });

  it('a new tab has no icon of its own, and navigating keeps the icon until the tab reports the next', () => {
    expect(webTab('https://a.example/', 't1')).not.toHaveProperty('favicon');
    expect(webTab('https://a.example/', 't1')).not.toHaveProperty('iconData');
    const state: ChromeState = {
      tabs: [{ ...webTab('https://a.example/', 't1'), iconData: png, favicon: 'https://a.example/i.png' }],
      groups: [],
      activeId: 't1',
    };
    const next = tabsReducer(state, { type: 'update', id: 't1', patch: navigationPatch('https://b.example/') });
    expect(next.tabs[0]).toMatchObject({ url: 'https://b.example/', iconData: png });
    expect(next.tabs[0]).not.toHaveProperty('favicon');
  });
});
