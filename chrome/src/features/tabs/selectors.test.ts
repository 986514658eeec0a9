import { describe, expect, it } from 'vitest';

import { closeLabel, cycleTarget, tabAtPlace, tabIcon, tabText, tabTooltip, windowTitle } from './selectors';
import type { ChromeState, ChromeTab } from './types';

const tab = (extra: Partial<ChromeTab>): ChromeTab => ({
  id: 't1',
  title: 'Example',
  url: 'https://example.com/',
  kind: 'web',
  status: 'ready',
  ...extra,
});
const start = tab({ kind: 'start', status: 'idle', url: '', title: 'New Tab' });

describe('tab text and tooltip', () => {
  it.each([
    ['a start tab reads New Tab', tab({ kind: 'start', status: 'idle', title: 'Whatever' }), 'New Tab'],
    ['a loading tab without a title reads Loading…', tab({ status: 'loading', title: '' }), 'Loading…'],
    ['a loading tab with a title shows it', tab({ status: 'loading' }), 'Example'],
    ['a ready tab without a title reads New Tab', tab({ title: '' }), 'New Tab'],
  ])('%s', (_case, t, text) => {
    expect(tabText(t)).toBe(text);
  });

  const long = `https://example.com/${'a'.repeat(400)}`;
  it.each([
    ['a start tab', tab({ kind: 'start', status: 'idle', url: '', title: 'Whatever' }), 'New Tab'],
    ['a page: its full title, then its address', tab({ title: 'Example Domain — a page for examples' }), 'Example Domain — a page for examples\nhttps://example.com/'],
    ['a page titled with its address: the address once', tab({ title: 'https://example.com/' }), 'https://example.com/'],
    ['a page without a title: its address alone', tab({ title: '' }), 'https://example.com/'],
    ['a loading page without a title: its address alone', tab({ status: 'loading', title: '' }), 'https://example.com/'],
    ['a title of white space counts as none', tab({ title: '  ' }), 'https://example.com/'],
    [
      'a failed page: title, address and the reason',
      tab({ status: 'error', error: 'Failed to load' }),
      'Example\nhttps://example.com/\nFailed to load',
    ],
    ['a very long address is cut', tab({ url: long }), `Example\n${long.slice(0, 300)}…`],
  ])('the tooltip of %s', (_case, t, tooltip) => {
    expect(tabTooltip(t)).toBe(tooltip);
  });

  it.each([
    [tab({}), 'Close Example'],
    [tab({ title: '' }), 'Close tab'],
  ])('the close button of %j is labelled %j', (t, label) => {
    expect(closeLabel(t)).toBe(label);
  });
});

describe('tabIcon', () => {
  const png = 'data:image/png;base64,iVBORw0KGgo=';
  it.each([
    ['a loading tab spins', tab({ status: 'loading', iconData: png }), false, 'spinner'],
    ['a failed tab warns', tab({ status: 'error', iconData: png }), false, 'warning'],
    ['a start tab shows the logo', start, false, 'logo'],
    ['icon data from the tab shows', tab({ iconData: png }), false, 'favicon'],
    ['icon data that failed to decode falls back to the globe', tab({ iconData: png }), true, 'globe'],
    ['an icon address alone shows the globe: the chrome never loads it', tab({ favicon: 'https://x/i.ico' }), false, 'globe'],
    ['a tab without icon shows the globe', tab({}), false, 'globe'],
  ] as const)('%s', (_case, t, failed, icon) => {
    expect(tabIcon(t, failed)).toBe(icon);
  });
});

describe('windowTitle', () => {
  const with_ = (t: ChromeTab | null): ChromeState => ({ tabs: t ? [t] : [], groups: [], activeId: t?.id ?? null });
  it.each([
    ['the active web tab title', with_(tab({ title: 'Docs' })), 'Docs'],
    ['Vessaro for a start tab', with_(start), 'Vessaro'],
    ['Vessaro for an untitled tab', with_(tab({ title: '' })), 'Vessaro'],
    ['Vessaro without an active tab', with_(null), 'Vessaro'],
  ])('is %s', (_case, s, title) => {
    expect(windowTitle(s)).toBe(title);
  });

  it('falls back to the given title, as a private window does', () => {
    expect(windowTitle(with_(start), 'Vessaro Private')).toBe('Vessaro Private');
    expect(windowTitle(with_(tab({ title: 'Docs' })), 'Vessaro Private')).toBe('Docs');
  });
});

describe('tabAtPlace', () => {
  const withTabs = (count: number): ChromeState => ({
    tabs: Array.from({ length: count }, (_, i) => tab({ id: `t${i + 1}` })),
    groups: [],
    activeId: 't1',
  });
  it.each([
    ['Ctrl+1 is the first tab', 10, 1, 't1'],
    ['Ctrl+8 is the eighth tab', 10, 8, 't8'],
    ['Ctrl+9 is the last tab, past the eighth', 10, 9, 't10'],
    ['Ctrl+9 is the last tab of a short strip', 3, 9, 't3'],
    ['a place past the end is no tab', 3, 5, null],
    ['Ctrl+9 in an empty window is no tab', 0, 9, null],
    ['place 0 is no tab', 3, 0, null],
    ['place 10 is no tab', 12, 10, null],
    ['a fraction is no tab', 3, 1.5, null],
  ])('%s', (_case, count, place, id) => {
    expect(tabAtPlace(withTabs(count), place)).toBe(id);
  });
});

describe('cycleTarget', () => {
  const three = (activeId: string | null): ChromeState => ({
    tabs: ['a', 'b', 'c'].map((id) => tab({ id })),
    groups: [],
    activeId,
  });
  it.each([
    ['next from the middle', three('b'), 1, 'c'],
    ['next from the last wraps to the first', three('c'), 1, 'a'],
    ['previous from the first wraps to the last', three('a'), -1, 'c'],
    ['next with no active tab counts from the first', three(null), 1, 'b'],
    ['nothing without tabs', { tabs: [], groups: [], activeId: null }, 1, null],
  ] as [string, ChromeState, 1 | -1, string | null][])('%s', (_case, s, step, target) => {
    expect(cycleTarget(s, step)).toBe(target);
  });
});
