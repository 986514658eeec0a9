import { describe, expect, it } from 'vitest';

import { DEFAULT_MOOD, MOODS } from '../theme/moods';
import { themeTokens } from '../theme/tokens';
import { buildRenderPayload, readRenderPayload } from './renderPayload';
import { readPanelOwner } from './panelOwner';
import { readPick } from './pickRelay';
import { buildSuggestions } from './suggestions';

const row = (extra: Record<string, unknown> = {}) => ({ key: 'k', title: 't', subtitle: 's', kind: 'recent', label: 'Recent', ...extra });

describe('render payloads', () => {
  it('reads back what the window builds, in every mood and mode', () => {
    const rows = buildSuggestions({
      text: 'a',
      recents: ['https://a.test/'],
      tabs: [{ id: '1', kind: 'web', url: 'https://b.test/a', title: 'B', iconData: 'data:image/png;base64,AA' }],
      predictions: [{ title: 'ab' }],
    });
    for (const mood of MOODS) {
      for (const mode of ['light', 'dark'] as const) {
        const tokens = themeTokens(mode, mood);
        const payload = JSON.parse(JSON.stringify(buildRenderPayload(rows, 1, tokens, mode)));
        const read = readRenderPayload(payload);
        expect(read?.tokens).toEqual(tokens);
        expect(read?.mode).toBe(mode);
        expect(read?.highlight).toBe(1);
        expect(read?.rows.map((r) => [r.index, r.key, r.label, r.favicon])).toEqual([
          [0, 'action:search', 'Vessaro Find', undefined],
          [1, 'open:1', 'Open tab', 'data:image/png;base64,AA'],
          [2, `pred:https://vessaro.com/find?q=ab`, 'Find', undefined],
          [3, 'recent:https://a.test/', 'Recent', undefined],
        ]);
      }
    }
  });

  it.each([null, 'rows', 7, [row()], undefined])('ignores a payload %j that is no object', (payload) => {
    expect(readRenderPayload(payload)).toBeNull();
  });

  it('skips rows with missing or wrong fields and keeps the others at their index', () => {
    const read = readRenderPayload({
      items: [row({ title: undefined }), 5, row({ key: 'b' }), row({ kind: 'script' }), row({ key: 'c', subtitle: 3 }), row({ key: 'd' })],
      highlight: 'x',
    });
    expect(read?.rows.map((r) => [r.index, r.key])).toEqual([
      [2, 'b'],
      [5, 'd'],
    ]);
    expect(read?.highlight).toBe(-1);
    expect(read).not.toHaveProperty('tokens');
  });

  it('bounds strings, refuses foreign icons and theme values that are not colours', () => {
    const read = readRenderPayload({
      items: [row({ title: 'x'.repeat(100_000), favicon: 'https://evil.test/i.png' }), row({ favicon: 'javascript:1' })],
      highlight: 0,
      tokens: { '--accent': 'red; background: url(https://evil.test/)', '--fg': 'url(https://evil.test/)', '--page': '#fff', '--other': '#000' },
      mode: 'sepia',
    });
    expect(read?.rows[0]?.title).toHaveLength(500);
    expect(read?.rows.map((r) => r.favicon)).toEqual([undefined, undefined]);
    expect(read?.tokens).toEqual({ '--page': '#fff' });
    expect(read).not.toHaveProperty('mode');
  });

  it('builds rows without icons as rows without the member', () => {
    const payload = buildRenderPayload(buildSuggestions({ text: '2+2', recents: [], tabs: [], predictions: [] }), -1, themeTokens('light', DEFAULT_MOOD), 'light');
    expect(payload.items).toEqual([{ key: 'math:result', title: '= 4', subtitle: '2+2', kind: 'math', label: 'Calculator' }]);
  });
});

describe('readPanelOwner', () => {
  it.each([
    [{ __VESSARO_OMNIBOX_OVERLAY__: { owner: 'win-2' } }, 'win-2'],
    [{ __VESSARO_OMNIBOX_OVERLAY__: { owner: '' } }, null],
    [{ __VESSARO_OMNIBOX_OVERLAY__: { owner: 3 } }, null],
    [{ __VESSARO_OMNIBOX_OVERLAY__: null }, null],
    [{ __VESSARO_OMNIBOX_OVERLAY__: 'win-2' }, null],
    [{}, null],
  ])('%j belongs to %j', (globals, owner) => {
    expect(readPanelOwner(globals)).toBe(owner);
  });
});

describe('readPick', () => {
  it.each([
    [{ index: 0 }, 0],
    [{ index: 7 }, 7],
    [{ index: -1 }, null],
    [{ index: 1.5 }, null],
    [{ index: '2' }, null],
    [{}, null],
    [null, null],
    [3, null],
  ])('%j picks %j', (payload, index) => {
    expect(readPick(payload)).toBe(index);
  });
});
