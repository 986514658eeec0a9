import { describe, expect, it } from 'vitest';

import { idFactory } from '../tabs/ids';
import type { ChromeState, ChromeTab } from '../tabs/types';
import { makeSnapshot, restoredSession, restoreLabel, sessionText } from './snapshot';
import { readSession } from './storedValues';

const web = (id: string, url: string, extra: Partial<ChromeTab> = {}): ChromeTab => ({
  id,
  title: id.toUpperCase(),
  url,
  kind: 'web',
  status: 'ready',
  ...extra,
});

describe('makeSnapshot', () => {
  const state: ChromeState = {
    tabs: [
      { id: 's', title: 'New Tab', url: '', kind: 'start', status: 'idle' },
      web('a', 'https://a/', { favicon: 'https://a/icon.png', iconData: 'data:image/png;base64,AA', groupId: 'g2' }),
      web('b', 'https://b/', { favicon: 'data:image/png;base64,BB' }),
      web('c', '', { status: 'loading' }),
    ],
    groups: [
      { id: 'g1', name: 'Unused', color: 'teal', collapsed: false },
      { id: 'g2', name: 'Work', color: 'rose', collapsed: true },
    ],
    activeId: 'b',
  };

  it('keeps web tabs with an address, their icon address (never a data: one) and their groups', () => {
    expect(makeSnapshot(state, 42)).toEqual({
      tabs: [
        { url: 'https://a/', title: 'A', favicon: 'https://a/icon.png', groupId: 'g2' },
        { url: 'https://b/', title: 'B' },
      ],
      groups: [{ id: 'g2', name: 'Work', color: 'rose', collapsed: true }],
      activeIndex: 1,
      savedAt: 42,
    });
  });

  it.each([
    ['a start tab', 's'],
    ['a tab without an address', 'c'],
  ])('gives activeIndex -1 while %s is active', (_case, activeId) => {
    expect(makeSnapshot({ ...state, activeId }, 0).activeIndex).toBe(-1);
  });

  it('reads back what it wrote, and tells snapshots apart by everything but their time', () => {
    const snapshot = makeSnapshot(state, 1);
    expect(readSession(JSON.stringify(snapshot))).toEqual({ value: snapshot, unusable: false });
    expect(sessionText(snapshot)).toBe(sessionText(makeSnapshot(state, 99)));
    expect(sessionText(snapshot)).not.toBe(sessionText(makeSnapshot({ ...state, activeId: 'a' }, 1)));
  });
});

describe('restoredSession', () => {
  const snapshot = {
    tabs: [
      { url: 'https://a.example/x', title: '' },
      { url: 'https://b/', title: 'B', favicon: 'https://b/i.png', groupId: 'g' },
      { url: 'https://c/', title: 'C' },
    ],
    groups: [{ id: 'g', name: 'G', color: 'green' as const, collapsed: true }],
    activeIndex: 1,
    savedAt: 0,
  };

  it('makes only the active tab load; the others wait idle with their saved title and icon', () => {
    const restored = restoredSession(snapshot, idFactory('r', () => 0));
    expect(restored.tabs.map((tab) => [tab.title, tab.status, tab.kind])).toEqual([
      ['a.example', 'idle', 'web'],
      ['B', 'loading', 'web'],
      ['C', 'idle', 'web'],
    ]);
    expect(restored.tabs[1]).toMatchObject({ favicon: 'https://b/i.png', groupId: 'g' });
    expect(restored.activeId).toBe(restored.tabs[1]?.id);
    expect(restored.groups).toEqual(snapshot.groups);
    expect(new Set(restored.tabs.map((tab) => tab.id)).size).toBe(3);
  });

  it.each([-1, 3, 1.5, Number.NaN])('takes the first tab when activeIndex is %s', (activeIndex) => {
    const restored = restoredSession({ ...snapshot, activeIndex });
    expect(restored.activeId).toBe(restored.tabs[0]?.id);
    expect(restored.tabs.map((tab) => tab.status)).toEqual(['loading', 'idle', 'idle']);
  });

  it.each([
    [1, 'Restore 1 tab'],
    [3, 'Restore 3 tabs'],
    [300, 'Restore 300 tabs'],
  ])('labels %i tabs "%s"', (count, label) => {
    expect(restoreLabel(count)).toBe(label);
  });
});
