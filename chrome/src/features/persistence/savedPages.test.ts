import { describe, expect, it } from 'vitest';

import { isSaved, toggleSaved } from './savedPages';

const page = (url: string, savedAt = 1) => ({ url, title: url, savedAt });

describe('toggleSaved', () => {
  it.each([
    ['puts a new page first', [page('b')], page('a', 2), [page('a', 2), page('b')]],
    ['removes a saved page', [page('a'), page('b')], page('a', 9), [page('b')]],
    ['removes every entry of a url listed twice', [page('a'), page('b'), page('a', 3)], page('a', 9), [page('b')]],
  ])('%s', (_case, list, toggled, after) => {
    expect(toggleSaved(list, toggled)).toEqual(after);
  });

  it('never counts an empty url as saved', () => {
    expect(isSaved([page('')], '')).toBe(false);
  });
});
