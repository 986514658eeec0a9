import { describe, expect, it } from 'vitest';

import { startTab, webTab } from './factories';
import { readTabMenuAction, tabMenuItems } from './tabMenu';
import type { ChromeState } from './types';

const web = webTab('https://a.example/', 't1');
const start = startTab('t2');
const state = (...tabs: ChromeState['tabs']): ChromeState => ({ tabs, groups: [], activeId: tabs[0]?.id ?? null });
const others = [
  { label: 'win-10', title: 'Ten' },
  { label: 'win-2', title: 'Two' },
];

describe('tabMenuItems', () => {
  it('offers a new window, each other window in the given order, a separator and Inspect Element', () => {
    expect(tabMenuItems(state(web, start), 't1', others)).toEqual([
      { id: '{"t":"moveToNewWindow","tabId":"t1"}', label: 'Move to New Window' },
      { id: '{"t":"moveToWindow","tabId":"t1","targetLabel":"win-10"}', label: 'Move to Ten' },
      { id: '{"t":"moveToWindow","tabId":"t1","targetLabel":"win-2"}', label: 'Move to Two' },
      { id: '', label: '', separator: true },
      { id: '{"t":"inspect","tabId":"t1"}', label: 'Inspect Element' },
    ]);
  });

  it.each([
    ['the only tab of the only window', state(web), [], ['Inspect Element']],
    ['the only tab with another window', state(web), others.slice(1), ['Move to Two', '', 'Inspect Element']],
    ['a start tab', state(web, start), [], ['Move to New Window']],
    ['the only start tab of the only window', state(start), [], []],
  ])('leaves out what does not apply to %s', (_case, tabs, windows, labels) => {
    const id = tabs.tabs.length === 1 ? tabs.tabs[0]!.id : 't2';
    expect(tabMenuItems(tabs, id, windows).map((item) => item.label)).toEqual(labels);
  });

  it('offers nothing for an unknown tab', () => {
    expect(tabMenuItems(state(web), 'gone', others)).toEqual([]);
  });
});

describe('readTabMenuAction', () => {
  it.each([
    ['{"t":"moveToNewWindow","tabId":"t1"}', { t: 'moveToNewWindow', tabId: 't1' }],
    ['{"t":"moveToWindow","tabId":"t1","targetLabel":"main"}', { t: 'moveToWindow', tabId: 't1', targetLabel: 'main' }],
    ['{"tabId":"t1","t":"inspect","extra":1}', { t: 'inspect', tabId: 't1' }],
    ['{"t":"moveToWindow","tabId":"t1"}', null],
    ['{"t":"createGroup","tabId":"t1"}', null],
    ['{"t":7,"tabId":"t1"}', null],
    ['{"t":"inspect"}', null],
    ['["inspect"]', null],
    ['not json', null],
    ['', null],
    [42, null],
  ])('reads %j', (payload, expected) => {
    expect(readTabMenuAction(payload)).toEqual(expected);
  });
});
