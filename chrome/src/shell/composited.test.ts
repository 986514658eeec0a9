import { describe, expect, it } from 'vitest';

import { isComposited } from './composited';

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
