import { describe, expect, it } from 'vitest';

import { isComposited, readComposited } from './composited';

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

describe('isComposited', () => {
  it.each([
    ['no configuration', {}, true],
    ['a configuration without the flag', { __VESSARO_SHELL_CONFIG__: { label: 'tool-find-main' } }, true],
    ['composited', { __VESSARO_SHELL_CONFIG__: { composited: true } }, true],
    ['not composited', { __VESSARO_SHELL_CONFIG__: { composited: false } }, false],
    ['a flag that is not a boolean', { __VESSARO_SHELL_CONFIG__: { composited: 0 } }, true],
  ])('reads %s', (_case, globals, composited) => {
    expect(isComposited(globals)).toBe(composited);
  });
});
