import { describe, expect, it } from 'vitest';

import type { ChromeTab } from '../tabs/types';
import { CLOUD_SESSION_TABS_LIMIT, offersCloudSession, readCloudSaved, readCloudSession, unseenSaved } from './cloudState';
import { restoredSession } from './snapshot';

const tab = (url: string, title = url) => ({ url, title });
const page = (url: string, savedAt = 1) => ({ url, title: url, savedAt });

describe('reading the cloud session', () => {
  it.each<[string, unknown, { urls: string[]; activeIndex: number; savedAt: number } | null]>([
    ['a missing session', null, null],
    ['a text', 'tabs', null],
    ['an array', [tab('https://a/')], null],
    ['tabs as an object', { tabs: { 0: tab('https://a/') } }, null],
    ['urls that are numbers or not web addresses', { tabs: [{ url: 7, title: 'n' }, tab('javascript:alert(1)'), tab('file:///etc/passwd')] }, null],
    [
      'foreign addresses dropped, the active tab keeping its place',
      { tabs: [tab('file:///x'), tab('https://a/'), tab('https://b/')], activeIndex: 2, savedAt: 5 },
      { urls: ['https://a/', 'https://b/'], activeIndex: 1, savedAt: 5 },
    ],
    ['activeIndex 9999', { tabs: [tab('https://a/')], activeIndex: 9999 }, { urls: ['https://a/'], activeIndex: -1, savedAt: 0 }],
    ['activeIndex 1.5', { tabs: [tab('https://a/'), tab('https://b/')], activeIndex: 1.5 }, { urls: ['https://a/', 'https://b/'], activeIndex: -1, savedAt: 0 }],
    ['activeIndex "2"', { tabs: [tab('https://a/')], activeIndex: '2' }, { urls: ['https://a/'], activeIndex: -1, savedAt: 0 }],
    ['savedAt a timestamp object', { tabs: [tab('http://a/')], activeIndex: 0, savedAt: { seconds: 1, nanoseconds: 0 } }, { urls: ['http://a/'], activeIndex: 0, savedAt: 0 }],
  ])('%s', (_case, value, expected) => {
    const session = readCloudSession(value);
    if (expected === null) {
      expect(session).toBeNull();
    } else {
      expect({ urls: session?.tabs.map((t) => t.url), activeIndex: session?.activeIndex, savedAt: session?.savedAt }).toEqual(expected);
      // Whatever the index, restoring it activates one of its tabs.
      expect(restoredSession(session!).activeId).not.toBeNull();
    }
  });

  it('takes at most a bounded number of tabs from ten thousand, and only the groups they name', () => {
    const tabs = Array.from({ length: 10_000 }, (_, i) => ({ ...tab(`https://h${i}.test/`), groupId: i === 0 ? 'g1' : 'g9' }));
    const groups = [
      { id: 'g1', name: 'One', color: 'teal', collapsed: false },
      { id: 'g2', name: 'Two', color: 'rose', collapsed: false },
    ];
    const session = readCloudSession({ tabs, groups, activeIndex: 0 });
    expect(session?.tabs).toHaveLength(CLOUD_SESSION_TABS_LIMIT);
    expect(session?.groups.map((g) => g.id)).toEqual(['g1']);
  });
});

describe('reading the cloud saved pages', () => {
  it('keeps objects with web addresses, each address once, dropping the rest', () => {
    const value = [page('https://a/'), 'text', null, 4, [page('https://x/')], page('https://a/', 9), { url: 'https://b/', title: 'B', savedAt: '1' }, page('javascript:void 0'), page('http://c/')];
    expect(readCloudSaved(value)).toEqual([page('https://a/'), page('http://c/')]);
    expect(readCloudSaved({ 0: page('https://a/') })).toEqual([]);
  });

  it('appends only the pages the window does not know', () => {
    expect(unseenSaved([page('https://a/')], [page('https://b/'), page('https://a/', 5)])).toEqual([page('https://b/')]);
  });
});

describe('offering the cloud session', () => {
  const session = readCloudSession({ tabs: [tab('https://a/')] });
  const isService = (url: string) => url.startsWith('https://vessaro.test/');
  const web = (url: string): ChromeTab => ({ id: url, url, title: url, kind: 'web', status: 'ready' });
  const start: ChromeTab = { id: 's', url: '', title: 'New Tab', kind: 'start', status: 'ready' };

  it.each<[string, ChromeTab[], boolean, boolean]>([
    ['only a start tab', [start], false, true],
    ['a service tab counts as no web tab', [start, web('https://vessaro.test/me')], false, true],
    ['another web tab is open', [web('https://vessaro.test/me'), web('https://news.test/')], false, false],
    ['a private window', [start], true, false],
  ])('%s', (_case, tabs, incognito, offered) => {
    expect(offersCloudSession(session, tabs, incognito, isService)).toBe(offered);
  });

  it('never offers an empty session', () => {
    expect(offersCloudSession(null, [start], false, isService)).toBe(false);
  });
});
