import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { NativeBridge } from '../../shell/bridge';
import { startTab, webTab } from './factories';
import type { ChromeState } from './types';
import { createTabTransfer, readAdoptSeed } from './tabTransfer';

interface Harness {
  calls: [string, unknown][];
  removed: string[];
  frames: (() => void)[];
  state: ChromeState;
  transfer: ReturnType<typeof createTabTransfer>;
}

function setUp(
  tabs: ChromeState['tabs'],
  answers: Record<string, (args: unknown) => unknown> = {},
  windowCloses = true,
): Harness {
  const harness = {
    calls: [],
    removed: [],
    frames: [],
    state: { tabs, groups: [], activeId: tabs[0]?.id ?? null },
  } as unknown as Harness;
  const bridge: NativeBridge = {
    label: 'win-3',
    invoke: async (name, args) => {
      harness.calls.push([name, args]);
      const answer = answers[name];
      return answer ? answer(args) : null;
    },
    shell: async (name) => {
      harness.calls.push([`shell:${name}`, undefined]);
      if (!windowCloses) {
        throw new Error('refused');
      }
      return null;
    },
    listen: () => () => {},
  };
  window.__VESSARO_SHELL__ = bridge;
  harness.transfer = createTabTransfer({
    currentState: () => harness.state,
    removeTab: (id) => {
      harness.removed.push(id);
      harness.state = { ...harness.state, tabs: harness.state.tabs.filter((tab) => tab.id !== id) };
    },
    nextFrame: (callback) => harness.frames.push(callback),
  });
  return harness;
}

const names = (calls: [string, unknown][]) => calls.map(([name]) => name);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  vi.spyOn(console, 'error').mockImplementation(() => {});
  vi.spyOn(console, 'log').mockImplementation(() => {});
});
afterEach(() => {
  delete window.__VESSARO_SHELL__;
  vi.restoreAllMocks();
});

describe('moving a tab', () => {
  it('delivers it to the other window first and closes it here a frame later', async () => {
    const h = setUp([webTab('https://a.example/', 't1'), startTab('t2')]);
    await expect(h.transfer.moveTab('t1', { kind: 'window', label: 'main' })).resolves.toBe(true);
    expect(h.calls).toEqual([['reattach_tab', { targetLabel: 'main', url: 'https://a.example/', title: 'a.example' }]]);
    expect(h.removed).toEqual([]);
    h.frames.forEach((frame) => frame());
    await settle();
    expect(h.removed).toEqual(['t1']);
    expect(names(h.calls)).toEqual(['reattach_tab', 'close_tab']);
  });

  it('sends a start tab without a page and opens a new window for it', async () => {
    const h = setUp([webTab('https://a.example/', 't1'), startTab('t2')]);
    await h.transfer.moveTab('t2', { kind: 'new-window' });
    expect(h.calls).toEqual([['open_window', { url: '', title: null }]]);
  });

  it('closes the window after moving its only tab, or empties it when the window stays', async () => {
    for (const windowCloses of [true, false]) {
      const h = setUp([webTab('https://a.example/', 't1')], {}, windowCloses);
      await h.transfer.moveTab('t1', { kind: 'window', label: 'win-1' });
      h.frames.forEach((frame) => frame());
      await settle();
      expect(names(h.calls)).toEqual(['reattach_tab', 'close_tab', 'shell:window.close']);
      expect(h.removed).toEqual(windowCloses ? [] : ['t1']);
    }
  });

  it('ignores an unknown tab and the only tab moving to a new window', async () => {
    const h = setUp([webTab('https://a.example/', 't1')]);
    await expect(h.transfer.moveTab('t1', { kind: 'new-window' })).resolves.toBe(false);
    await expect(h.transfer.moveTab('gone', { kind: 'window', label: 'main' })).resolves.toBe(false);
    expect(h.calls).toEqual([]);
  });

  it('keeps the tab when the delivery fails', async () => {
    const h = setUp([webTab('https://a.example/', 't1'), startTab('t2')], {
      reattach_tab: () => {
        throw new Error('re-attach target window main missing');
      },
    });
    await expect(h.transfer.moveTab('t1', { kind: 'window', label: 'main' })).resolves.toBe(false);
    expect(h.frames).toEqual([]);
    expect(console.error).toHaveBeenCalledWith('[tab-move] deliver failed', expect.any(Error));
  });
});

describe('dragging a tab out', () => {
  it.each([
    ['a window', () => ({ targetLabel: 'main', isTabStrip: true }), ['resolve_tab_drop', 'reattach_tab']],
    ['no window', () => null, ['resolve_tab_drop', 'open_window']],
    [
      'a failure',
      () => {
        throw new Error('no');
      },
      ['resolve_tab_drop', 'open_window'],
    ],
  ])('moves the tab according to where it landed: %s', async (_case, resolve, expected) => {
    const h = setUp([webTab('https://a.example/', 't1'), startTab('t2')], { resolve_tab_drop: resolve });
    await h.transfer.dragOutTab('t1', { x: 10, y: 20 });
    expect(names(h.calls)).toEqual(expected);
    expect(h.calls[0]).toEqual(['resolve_tab_drop', { sourceLabel: 'win-3', cursorScreen: { x: 10, y: 20 } }]);
  });
});

describe('the tab menu', () => {
  it('lists the other windows, then pops the menu up over this window', async () => {
    const h = setUp([webTab('https://a.example/', 't1'), startTab('t2')], {
      list_other_windows: () => [{ label: 'main', title: 'Main' }],
    });
    await h.transfer.showTabMenu('t1');
    await settle();
    expect(h.calls[0]).toEqual(['list_other_windows', { current: 'win-3' }]);
    const [name, args] = h.calls[1]!;
    expect(name).toBe('popup_tab_menu');
    expect((args as { chrome: string }).chrome).toBe('win-3');
    expect((args as { items: { label: string }[] }).items.map((item) => item.label)).toEqual([
      'Move to New Window',
      'Move to Main',
      '',
      'Inspect Element',
    ]);
  });

  it('acts on the choices it understands', async () => {
    const h = setUp([webTab('https://a.example/', 't1'), startTab('t2')]);
    h.transfer.applyTabMenuAction('{"t":"inspect","tabId":"t1"}');
    h.transfer.applyTabMenuAction('{"t":"moveToWindow","tabId":"t2","targetLabel":"main"}');
    h.transfer.applyTabMenuAction('{"t":"createGroup","tabId":"t1"}');
    h.transfer.applyTabMenuAction('nonsense');
    await settle();
    expect(h.calls).toEqual([
      ['open_devtools', { id: 't1' }],
      ['reattach_tab', { targetLabel: 'main', url: '', title: null }],
    ]);
  });
});

describe('adopting a tab', () => {
  it.each([
    [{ url: 'https://a.example/', title: 'A' }, { url: 'https://a.example/', title: 'A' }],
    [{ url: '', title: 7 }, { url: '' }],
    [{ title: 'A' }, null],
    [{ url: 1 }, null],
    ['https://a.example/', null],
    [null, null],
  ])('reads %j as %j', (payload, seed) => {
    expect(readAdoptSeed(payload)).toEqual(seed);
  });
});
