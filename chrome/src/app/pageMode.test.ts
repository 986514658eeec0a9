import { describe, expect, it } from 'vitest';

import { detectPageMode } from './pageMode';

describe('detectPageMode', () => {
  it.each([
    [{}, 'browser-window'],
    [{ __VESSARO_OMNIBOX_OVERLAY__: true, __VESSARO_MENU_OVERLAY__: true }, 'omnibox-overlay'],
    [{ __VESSARO_MENU_OVERLAY__: true, __VESSARO_TOOL_OVERLAY__: {} }, 'menu-overlay'],
    [{ __VESSARO_TOOL_OVERLAY__: { tool: 'find', owner: 'main', data: 1 } }, 'tool-overlay'],
    [{ __VESSARO_OMNIBOX_OVERLAY__: undefined }, 'omnibox-overlay'],
  ])('picks the first mode whose global exists (%j)', (globals, kind) => {
    expect(detectPageMode(globals).kind).toBe(kind);
  });

  it('reads the tool name and tolerates a malformed tool global', () => {
    expect(detectPageMode({ __VESSARO_TOOL_OVERLAY__: { tool: 'find', owner: 'win-1' } })).toEqual({
      kind: 'tool-overlay',
      tool: 'find',
      owner: 'win-1',
      data: undefined,
    });
    expect(detectPageMode({ __VESSARO_TOOL_OVERLAY__: 7 })).toMatchObject({ tool: '', owner: '' });
  });
});
