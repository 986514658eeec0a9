import { describe, expect, it } from 'vitest';

import { readBlockingOff, readRecents, readSaved, readSession } from './storedValues';

const tab = (url: string, title = 'T') => ({ url, title });

describe('readSession', () => {
  it.each([
    ['a missing key', null, null, false],
    ['the empty text a reset leaves', '', null, false],
    ['unreadable JSON', '{"tabs": [', null, true],
    ['a truncated file', '{"tabs":[{"url":"https://a/","title":"A"}],"activeIn', null, true],
    ['a value that is not an object', '[{"url":"https://a/","title":"A"}]', null, true],
    ['a number', '42', null, true],
    ['an object without tabs', '{"groups":[]}', null, true],
    ['tabs that are not an array', '{"tabs":{"0":{"url":"u","title":"t"}}}', null, true],
    ['a window that had only start tabs', '{"tabs":[],"activeIndex":-1,"savedAt":1}', null, false],
    ['tabs that all lack a title', '{"tabs":[{"url":"https://a/"},{"url":"https://b/","title":null}]}', null, true],
  ])('%s gives no session', (_case, text, value, unusable) => {
    expect(readSession(text)).toEqual({ value, unusable });
  });

  it('keeps the tabs and groups of the right shape, and says that some were lost', () => {
    const text = JSON.stringify({
      tabs: [tab('https://a/'), 7, { url: 'https://b/', title: 'B', favicon: 'https://b/i.png', groupId: 'g1' }, { url: 1, title: 'x' }],
      groups: [{ id: 'g1', name: 'Work', color: 'rose', collapsed: 1 }, { id: 2, name: 'bad' }, { id: 'g2', name: 'N', color: 'neon' }],
      activeIndex: '1',
      savedAt: 'yesterday',
    });
    expect(readSession(text)).toEqual({
      value: {
        tabs: [tab('https://a/'), { url: 'https://b/', title: 'B', favicon: 'https://b/i.png', groupId: 'g1' }],
        groups: [
          { id: 'g1', name: 'Work', color: 'rose', collapsed: false },
          { id: 'g2', name: 'N', color: 'blue', collapsed: false },
        ],
        activeIndex: -1,
        savedAt: 0,
      },
      unusable: true,
    });
  });

  it('reads a whole session as usable, dropping a data: icon and cutting a huge title', () => {
    const huge = 'x'.repeat(1024 * 1024);
    const text = JSON.stringify({
      tabs: [{ url: 'https://a/', title: huge, favicon: 'data:image/png;base64,AAAA' }],
      groups: 'none',
      activeIndex: 0,
      savedAt: 5,
    });
    const read = readSession(text);
    expect(read.unusable).toBe(false);
    expect(read.value?.tabs[0]?.favicon).toBeUndefined();
    expect(read.value?.tabs[0]?.title.length).toBe(8192);
    expect(read.value?.activeIndex).toBe(0);
    expect(read.value?.savedAt).toBe(5);
  });
});

describe('the list keys', () => {
  it.each([
    ['saved: missing', readSaved, null, [], false],
    ['saved: not JSON', readSaved, 'nope', [], true],
    ['saved: an object', readSaved, '{"url":"u"}', [], true],
    [
      'saved: entries without a numeric savedAt are dropped',
      readSaved,
      '[{"url":"https://a/","title":"A","savedAt":1},{"url":"https://b/","title":"B","savedAt":"2"},{"url":"https://c/","title":"C","savedAt":3,"favicon":7}]',
      [
        { url: 'https://a/', title: 'A', savedAt: 1 },
        { url: 'https://c/', title: 'C', savedAt: 3 },
      ],
      true,
    ],
    ['recents: empty strings and others dropped', readRecents, '["a","",3,"b"]', ['a', 'b'], true],
    ['recents: a string', readRecents, '"a"', [], true],
    ['blocking-off: origins', readBlockingOff, '["http://127.0.0.1:8000"]', ['http://127.0.0.1:8000'], false],
    ['blocking-off: null', readBlockingOff, 'null', [], true],
  ] as const)('%s', (_case, read, text, value, unusable) => {
    expect((read as (t: string | null) => unknown)(text)).toEqual({ value, unusable });
  });

  it('keeps the first 25 recents without calling the longer list damaged', () => {
    const list = Array.from({ length: 40 }, (_, i) => `https://r${i}/`);
    const read = readRecents(JSON.stringify(list));
    expect(read.value).toEqual(list.slice(0, 25));
    expect(read.unusable).toBe(false);
  });
});
