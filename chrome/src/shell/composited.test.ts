import { describe, expect, it } from 'vitest';

import { readComposited } from './composited';

describe('readComposited', () => {
  it.each([
    ['a line that says false', { composited: false }, false],
    ['a line that says true', { composited: true }, true],
    ['a line without the member', { label: 'omni-main' }, true],
    ['a member of another type', { composited: 0 }, true],
    ['no line', undefined, true],
    ['a line that is no object', 'composited: false', true],
  ])('%s', (_case, line, composited) => {
    expect(readComposited(line)).toBe(composited);
  });
});
