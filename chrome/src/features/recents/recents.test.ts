import { describe, expect, it } from 'vitest';

import { pushRecent, RECENTS_LIMIT } from './recents';

describe('pushRecent', () => {
  it.each([
    ['adds to an empty list', [], 'a', ['a']],
    ['moves an older copy to the front', ['b', 'a', 'c'], 'a', ['a', 'b', 'c']],
    ['puts a new address first', ['b'], 'a', ['a', 'b']],
  ])('%s', (_case, before, url, after) => {
    expect(pushRecent(before, url)).toEqual(after);
  });

  it('keeps only the most recent 25', () => {
    const full = Array.from({ length: RECENTS_LIMIT }, (_, i) => `u${i}`);
    const next = pushRecent(full, 'new');
    expect(next).toHaveLength(RECENTS_LIMIT);
    expect(next[0]).toBe('new');
    expect(next).not.toContain(`u${RECENTS_LIMIT - 1}`);
  });
});
