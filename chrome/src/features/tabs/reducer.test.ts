import { describe, expect, it } from 'vitest';

import { tabsReducer, type TabsAction } from './reducer';
import type { ChromeState, ChromeTab, TabGroup } from './types';
import { initialChromeState } from './types';

function web(id: string, extra: Partial<ChromeTab> = {}): ChromeTab {
  return { id, title: id, url: `https://${id}.example`, kind: 'web', status: 'ready', ...extra };
}
const blankStart = (id: string): ChromeTab => ({ id, title: 'New Tab', url: '', kind: 'start', status: 'idle' });
const group = (id: string): TabGroup => ({ id, name: id, color: 'blue', collapsed: false });

function state(ids: string[], activeId: string | null, groups: TabGroup[] = [], grouped: Record<string, string> = {}): ChromeState {
  const tabs = ids.map((id) => (grouped[id] ? web(id, { groupId: grouped[id] }) : web(id)));
  return { tabs, groups, activeId };
}
const ids = (s: ChromeState) => s.tabs.map((tab) => tab.id);

describe('close', () => {
  it.each([
    ['closing the active first tab activates the tab that takes its place', ['a', 'b', 'c'], 'a', 'a', ['b', 'c'], 'b'],
    ['closing the active middle tab activates its left neighbour', ['a', 'b', 'c'], 'b', 'b', ['a', 'c'], 'a'],
    ['closing the active last tab activates its left neighbour', ['a', 'b', 'c'], 'c', 'c', ['a', 'b'], 'b'],
    ['closing an inactive tab keeps the active one', ['a', 'b', 'c'], 'c', 'a', ['b', 'c'], 'c'],
    ['closing the only tab leaves no active tab', ['a'], 'a', 'a', [], null],
  ])('%s', (_case, before, active, closed, after, nextActive) => {
    const next = tabsReducer(state(before, active), { type: 'close', id: closed });
    expect(ids(next)).toEqual(after);
    expect(next.activeId).toBe(nextActive);
  });

  it('ignores an unknown id', () => {
    const before = state(['a', 'b'], 'a');
    expect(tabsReducer(before, { type: 'close', id: 'zzz' })).toBe(before);
  });

  it('drops the group of its last member and keeps groups that still have one', () => {
    const before = state(['a', 'b', 'c'], 'a', [group('g1'), group('g2')], { a: 'g1', b: 'g2', c: 'g2' });
    const next = tabsReducer(before, { type: 'close', id: 'a' });
    expect(next.groups.map((g) => g.id)).toEqual(['g2']);
    expect(tabsReducer(next, { type: 'close', id: 'b' }).groups.map((g) => g.id)).toEqual(['g2']);
  });
});

describe('reorder', () => {
  const before = state(['a', 'b', 'c'], 'a', [group('g1')], { b: 'g1' });

  it.each([
    ['moves a tab right', 0, 2, null, ['b', 'c', 'a']],
    ['moves a tab left', 2, 0, null, ['c', 'a', 'b']],
    ['moves a tab to the end', 1, 2, 'g1', ['a', 'c', 'b']],
  ])('%s', (_case, from, to, groupId, after) => {
    expect(ids(tabsReducer(before, { type: 'reorder', from, to, groupId }))).toEqual(after);
  });

  it.each([
    ['from below range', -1, 0, null],
    ['to past the end', 0, 3, null],
    ['a fractional index', 0.5, 1, null],
    ['same place and same group', 1, 1, 'g1'],
    ['same place and still no group', 0, 0, null],
  ])('leaves the state as it was for %s', (_case, from, to, groupId) => {
    expect(tabsReducer(before, { type: 'reorder', from, to, groupId })).toBe(before);
  });

  it('changes only the group when the place stays, pruning the emptied group', () => {
    const next = tabsReducer(before, { type: 'reorder', from: 1, to: 1, groupId: null });
    expect(next.tabs[1]).not.toHaveProperty('groupId');
    expect(next.groups).toEqual([]);
  });

  it('gives the moved tab the target group', () => {
    const next = tabsReducer(before, { type: 'reorder', from: 0, to: 1, groupId: 'g1' });
    expect(next.tabs.map((tab) => tab.groupId)).toEqual(['g1', 'g1', undefined]);
    expect(next.groups).toEqual(before.groups);
  });
});

describe('restore', () => {
  it.each([
    ['drops blank start tabs and appends the restored ones', [blankStart('s')], 's', 'y', ['x', 'y'], 'y'],
    ['keeps tabs that are not blank start tabs', ['a', blankStart('s')], 'a', null, ['a', 'x', 'y'], 'a'],
    ['falls back to the first tab when the active start tab was dropped', [blankStart('s')], 's', null, ['x', 'y'], 'x'],
  ] as const)('%s', (_case, current, active, restoredActive, after, nextActive) => {
    const tabs = current.map((t) => (typeof t === 'string' ? web(t) : t));
    const next = tabsReducer(
      { tabs, groups: [group('g0')], activeId: active },
      { type: 'restore', tabs: [web('x'), web('y')], groups: [group('g1')], activeId: restoredActive },
    );
    expect(ids(next)).toEqual(after);
    expect(next.activeId).toBe(nextActive);
    expect(next.groups.map((g) => g.id)).toEqual(['g0', 'g1']);
  });

  it('with nothing to restore into an empty window has no active tab', () => {
    const next = tabsReducer(initialChromeState, { type: 'restore', tabs: [], groups: [], activeId: null });
    expect(next).toEqual(initialChromeState);
  });
});

describe('open, activate and update', () => {
  it.each([
    ['a tab appends and becomes active', state(['a'], 'a'), false, ['a', 'b'], 'b'],
    ['a background tab appends behind the active one', state(['a', 'c'], 'a'), true, ['a', 'c', 'b'], 'a'],
    ['a background tab in an empty window becomes active', initialChromeState, true, ['b'], 'b'],
  ])('opening %s', (_case, before, background, after, active) => {
    const next = tabsReducer(before, { type: 'open', tab: web('b'), background });
    expect([ids(next), next.activeId]).toEqual([after, active]);
  });

  it.each([
    ['activates a known tab', 'b', 'b'],
    ['ignores an unknown tab', 'zzz', 'a'],
  ])('activate %s', (_case, id, active) => {
    expect(tabsReducer(state(['a', 'b'], 'a'), { type: 'activate', id }).activeId).toBe(active);
  });

  it('update merges given fields and clears fields given without a value', () => {
    const before = state(['a'], 'a');
    before.tabs[0] = web('a', { status: 'error', error: 'boom', favicon: 'https://a/i.png' });
    const next = tabsReducer(before, {
      type: 'update',
      id: 'a',
      patch: { status: 'loading', error: undefined, title: 'Hello' },
    });
    expect(next.tabs[0]).toEqual(web('a', { status: 'loading', title: 'Hello', favicon: 'https://a/i.png' }));
    expect(next.tabs[0]).not.toHaveProperty('error');
  });

  it('update of an unknown tab and an unknown action change nothing', () => {
    const before = state(['a'], 'a');
    expect(tabsReducer(before, { type: 'update', id: 'zzz', patch: { title: 'x' } })).toBe(before);
    expect(tabsReducer(before, { type: 'groupRename' } as unknown as TabsAction)).toBe(before);
  });
});
