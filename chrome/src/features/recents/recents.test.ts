import { describe, expect, it } from 'vitest';

import { pushRecent } from './recents';

describe('pushRecent', () => {
  it.each([
    ['adds to an empty list', [], 'a', ['a']],
    ['moves an older copy to the front', ['b', 'a', 'c'], 'a', ['a', 'b', 'c']],
    ['puts a new address first', ['b'], 'a', ['a', 'b']],
  ])('%s', (_case, before, url, after) => {
    expect(pushRecent(before, url)).toEqual(after);
  });

  it('keeps only the most recent 25', () => {
    const full = Array.from({ length: 25 }, (_, i) => `u${i}`);
    const next = pushRecent(full, 'new');
    expect(next).toHaveLength(25);
    expect(next[0]).toBe('new');
    expect(next).not.toContain('u24');
  });
});
