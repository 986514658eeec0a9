import { describe, expect, it } from 'vitest';

import { readMenuRender } from './menuRender';

describe('readMenuRender', () => {
  it('keeps well-formed items, the name, the note, the theme tokens and the mode', () => {
    expect(
      readMenuRender({
        name: 'Group',
        note: 'Two tabs',
        items: [{ key: 'a', label: 'Alpha' }, { key: 'b', label: 'Close', danger: true }, { key: 3, label: 'x' }, 'junk'],
        tokens: { '--chrome-bg': '#fff', color: 'red', '--x': 5, '--Bad': '#000' },
        mode: 'dark',
      }),
    ).toEqual({
      name: 'Group',
      note: 'Two tabs',
      items: [
        { key: 'a', label: 'Alpha', danger: false },
        { key: 'b', label: 'Close', danger: true },
      ],
      tokens: { '--chrome-bg': '#fff' },
      mode: 'dark',
    });
  });

  it.each([null, 'menu', 7, { items: 'a', mode: 'sepia', name: 4 }])('reads %j as an empty menu', (payload) => {
    expect(readMenuRender(payload)).toEqual({ items: [], tokens: {} });
  });

  it('bounds long labels', () => {
    expect(readMenuRender({ items: [{ key: 'k', label: 'x'.repeat(10_000) }] }).items[0]?.label).toHaveLength(200);
  });
});
