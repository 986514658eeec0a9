import { describe, expect, it } from 'vitest';

import { buildSuggestions, leadIcon, panelHeight, rowLabel, warmUpTarget, type SuggestionSources } from './suggestions';

const find = (q: string) => `https://vessaro.com/find?q=${q}`;

const tab = (id: string, url: string, title = '', kind: 'web' | 'start' = 'web', iconData?: string) => ({
  id,
  url,
  title,
  kind,
  ...(iconData ? { iconData } : {}),
});

function rows(sources: Partial<SuggestionSources>) {
  return buildSuggestions({ text: '', recents: [], tabs: [], predictions: [], ...sources });
}

const keys = (sources: Partial<SuggestionSources>) => rows(sources).map((row) => row.key);

describe('buildSuggestions', () => {
  it('gives an expression its result and no search row, with a search as its target', () => {
    expect(rows({ text: ' 2+2 ' })).toEqual([
      { key: 'math:result', kind: 'math', title: '= 4', subtitle: '2+2', target: find('2%2B2') },
    ]);
  });

  it('offers to go to an address and to find words', () => {
    expect(rows({ text: 'example.com/a' })).toEqual([
      { key: 'action:url', kind: 'action', title: 'Go to example.com', subtitle: 'https://example.com/a', target: 'https://example.com/a' },
    ]);
    expect(rows({ text: 'red fox' })).toEqual([
      { key: 'action:search', kind: 'action', title: 'Find "red fox"', subtitle: find('red%20fox'), target: find('red%20fox') },
    ]);
  });

  it('lists every web tab and up to six recents for an empty field', () => {
    const recents = Array.from({ length: 9 }, (_, n) => `https://r${n}.test/`);
    const tabs = [tab('1', 'https://a.test/', 'A'), tab('2', '', '', 'start'), tab('3', 'https://b.test/x', ''), tab('4', '', '')];
    expect(keys({ tabs, recents })).toEqual(['open:1', 'open:3', ...recents.slice(0, 6).map((url) => `recent:${url}`)]);
    const [, second] = rows({ tabs });
    expect(second).toMatchObject({ title: 'b.test', subtitle: 'https://b.test/x', target: 'https://b.test/x', tabId: '3' });
  });

  it('never lists an open tab twice', () => {
    const url = 'https://docs.test/';
    const tabs = [tab('1', url, 'Docs'), tab('2', url, 'Docs again')];
    const list = keys({
      text: 'docs',
      tabs,
      predictions: [{ title: 'Docs', url }, { title: 'docs' }],
      recents: [url, 'https://docs.test/other'],
    });
    expect(list).toEqual(['action:search', 'open:1', 'recent:https://docs.test/other']);
  });

  it('matches tabs by title or address and recents by address, ignoring case', () => {
    const tabs = [tab('1', 'https://a.test/', 'Weather Today'), tab('2', 'https://WEATHER.test/', ''), tab('3', 'https://c.test/', 'News')];
    expect(keys({ text: 'WEATHER', tabs, recents: ['https://x.test/weather', 'https://y.test/'] })).toEqual([
      'action:search',
      'open:1',
      'open:2',
      'recent:https://x.test/weather',
    ]);
  });

  it('takes at most six matching recents, skipping those already listed', () => {
    const recents = ['https://m.test/0', 'https://m.test/1', 'https://other.test/', ...Array.from({ length: 8 }, (_, n) => `https://m.test/${n + 2}`)];
    const list = keys({ text: 'm.test', recents });
    expect(list.filter((key) => key.startsWith('recent:'))).toEqual(
      ['0', '1', '2', '3', '4', '5'].map((n) => `recent:https://m.test/${n}`),
    );
  });

  it('shows predictions in order as searches or addresses, skipping empty and listed ones', () => {
    const list = rows({
      text: 'ca',
      predictions: [{ title: '  cats ' }, { title: ' ' }, { title: 'Cafe', url: 'https://www.cafe.test/menu' }, { title: 'ca' }, { title: 'x', url: 'javascript:1' }],
    });
    expect(list.map(({ key, title, subtitle }) => ({ key, title, subtitle }))).toEqual([
      { key: `action:search`, title: 'Find "ca"', subtitle: find('ca') },
      { key: `pred:${find('cats')}`, title: 'cats', subtitle: 'Vessaro Find' },
      { key: 'pred:https://www.cafe.test/menu', title: 'Cafe', subtitle: 'cafe.test' },
      { key: `pred:${find('x')}`, title: 'x', subtitle: 'Vessaro Find' },
    ]);
  });

  it('gives open tabs their icon when the chrome has it', () => {
    const [row] = rows({ tabs: [tab('1', 'https://a.test/', 'A', 'web', 'data:image/png;base64,AA')] });
    expect(row?.favicon).toBe('data:image/png;base64,AA');
    expect(rows({ tabs: [tab('1', 'https://a.test/')] })[0]).not.toHaveProperty('favicon');
  });

  it.each([
    ['10,000 characters', 'a'.repeat(10_000)],
    ['control characters', '\u0000\u0001\u001b[31m'],
    ['lone surrogates', '\uD800x\uDC00'],
    ['deep nesting', '('.repeat(10_000)],
    ['many signs', `${'-'.repeat(10_000)}1`],
    ['a tower of powers', `${'2^'.repeat(5_000)}2`],
  ])('builds rows for %s without throwing', (_case, text) => {
    const list = rows({ text, recents: ['https://a.test/'], tabs: [tab('1', 'https://b.test/')] });
    expect(list[0]?.kind).toBe('action');
  });
});

describe('rowLabel', () => {
  it.each([
    ['math', 'math:result', 'Calculator'],
    ['action', 'action:search', 'Vessaro Find'],
    ['action', 'action:url', 'Go'],
    ['open-tab', 'open:1', 'Open tab'],
    ['prediction', 'pred:x', 'Find'],
    ['recent', 'recent:x', 'Recent'],
  ] as const)('a %s row keyed %s is labelled %s', (kind, key, label) => {
    expect(rowLabel({ kind, key })).toBe(label);
  });
});

describe('panelHeight', () => {
  it.each([
    [1, 56],
    [3, 144],
    [8, 364],
    [30, 364],
  ])('%d rows make %d px', (count, height) => {
    expect(panelHeight(count)).toBe(height);
  });
});

describe('leadIcon', () => {
  const icon = 'data:image/png;base64,AA';
  const active = { url: 'https://a.test/page', iconData: icon };
  it.each([
    ['a search', 'red fox', active, null, { type: 'magnifier' }],
    ['an empty field', '', active, null, { type: 'magnifier' }],
    ['an address on the tab origin', 'https://a.test/other', active, null, { type: 'image', src: icon }],
    ['the tab address itself, typed without scheme', 'a.test/page', active, null, { type: 'image', src: icon }],
    ['an address elsewhere', 'b.test', active, null, { type: 'globe' }],
    ['the same origin without a tab icon', 'https://a.test/', { url: 'https://a.test/' }, null, { type: 'globe' }],
    ['no active tab', 'https://a.test/', undefined, null, { type: 'globe' }],
    ['an icon that failed to load', 'https://a.test/', active, icon, { type: 'globe' }],
    ['another icon failed', 'https://a.test/', active, 'data:other', { type: 'image', src: icon }],
    ['an address without origin', 'about:blank', { url: 'about:blank', iconData: icon }, null, { type: 'globe' }],
  ])('%s', (_case, text, tabInfo, failed, expected) => {
    expect(leadIcon(text, tabInfo, failed)).toEqual(expected);
  });
});

describe('warmUpTarget', () => {
  it.each([
    ['a typed address', 'localhost:8765', undefined, 'http://localhost:8765'],
    ['a search warms the first web row', 'cats', 'https://vessaro.com/find?q=cats', 'https://vessaro.com/find?q=cats'],
    ['a first row that is no web address', 'cats', 'about:blank', null],
    ['no rows', 'cats', undefined, null],
    ['a typed address that is no web address', 'about:blank', 'https://x.test/', null],
  ])('%s', (_case, text, first, expected) => {
    expect(warmUpTarget(text, first)).toBe(expected);
  });
});
