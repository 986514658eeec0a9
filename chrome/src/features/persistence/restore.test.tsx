import { act } from 'react';
import { createRoot, type Root as ReactRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { Root } from '../../app/Root';
import type { NativeBridge, ShellEvent } from '../../shell/bridge';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;
Element.prototype.scrollIntoView = () => {};

interface StoreShell {
  calls: [string, Record<string, unknown>][];
  store: Map<string, string>;
  /** Holds back the answers to store_set until released. */
  holdWrites: boolean;
  release: () => void;
  emit: (event: string, payload: unknown) => void;
}

function installShell(stored: Record<string, string>): StoreShell {
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  const held: (() => void)[] = [];
  const shell: StoreShell = {
    calls: [],
    store: new Map(Object.entries(stored)),
    holdWrites: false,
    release: () => held.splice(0).forEach((answer) => answer()),
    emit: (event, payload) => listeners.get(event)?.forEach((callback) => callback({ event, payload })),
  };
  const bridge: NativeBridge = {
    label: 'main',
    invoke: (name, args = {}) => {
      shell.calls.push([name, args]);
      if (name === 'store_get') {
        return Promise.resolve(shell.store.get(args.key as string) ?? null);
      }
      if (name === 'store_set') {
        shell.store.set(args.key as string, args.value as string);
        return shell.holdWrites ? new Promise((resolve) => held.push(() => resolve(null))) : Promise.resolve(null);
      }
      return Promise.resolve(null);
    },
    shell: (name) => {
      shell.calls.push([`shell:${name}`, {}]);
      return Promise.resolve(null);
    },
    listen: (name, callback) => {
      const set = listeners.get(name) ?? new Set();
      listeners.set(name, set);
      set.add(callback);
      return () => set.delete(callback);
    },
  };
  window.__VESSARO_SHELL__ = bridge;
  return shell;
}

const session = (count: number, activeIndex: number) =>
  JSON.stringify({
    tabs: Array.from({ length: count }, (_, i) => ({ url: `http://127.0.0.1:9/p${i}`, title: `Page ${i}` })),
    groups: [],
    activeIndex,
    savedAt: 1,
  });

let root: ReactRoot;
let container: HTMLDivElement;

async function render() {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root.render(<Root mode={{ kind: 'browser-window' }} />));
  await act(async () => {});
}

const press = (element: Element | null | undefined) =>
  act(async () => {
    element?.dispatchEvent(new MouseEvent('mousedown', { bubbles: true, button: 0 }));
  });
const tabs = () => [...container.querySelectorAll<HTMLElement>('[role="tab"]')];
const created = (shell: StoreShell) => shell.calls.filter(([name]) => name === 'create_tab').map(([, args]) => args.url);

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', class {
    observe() {}
    disconnect() {}
  });
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.__VESSARO_SHELL__;
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('restoring the last session', () => {
  it('offers the stored session and restores it lazily: only the active tab gets a web view', async () => {
    const shell = installShell({ session: session(3, 1) });
    await render();
    const pill = container.querySelector('.restore-pill-restore');
    expect(pill?.textContent).toBe('Restore 3 tabs');
    await press(pill);
    expect(container.querySelector('.restore-pill')).toBeNull();
    expect(tabs().map((tab) => tab.textContent)).toEqual(['Page 0', 'Page 1', 'Page 2']);
    expect(created(shell)).toEqual(['http://127.0.0.1:9/p1']);
    await act(async () => tabs()[2]?.click());
    expect(created(shell)).toEqual(['http://127.0.0.1:9/p1', 'http://127.0.0.1:9/p2']);
    await act(async () => tabs()[2]?.click());
    await act(async () => tabs()[1]?.click());
    expect(created(shell)).toHaveLength(2);
  });

  it('drops the offer on Dismiss and leaves the start tab', async () => {
    installShell({ session: session(1, 0) });
    await render();
    expect(container.querySelector('.restore-pill-restore')?.textContent).toBe('Restore 1 tab');
    await press(container.querySelector('[aria-label="Dismiss"]'));
    expect(container.querySelector('.restore-pill')).toBeNull();
    expect(tabs().map((tab) => tab.textContent)).toEqual(['New Tab']);
  });

  it.each([
    ['a damaged session', '{"tabs":'],
    ['the empty session a reset leaves', ''],
  ])('offers nothing for %s', async (_case, text) => {
    installShell({ session: text });
    await render();
    expect(container.querySelector('.restore-pill')).toBeNull();
  });

  it('closes the window with its last tab only once the session is written', async () => {
    const shell = installShell({});
    await render();
    await act(async () => shell.emit('tab://open-new', 'http://127.0.0.1:9/last'));
    await act(async () => container.querySelectorAll<HTMLElement>('.tab-close')[0]?.click());
    shell.holdWrites = true;
    await act(async () => container.querySelector<HTMLElement>('.tab-close')?.click());
    const names = () => shell.calls.map(([name]) => name);
    expect(JSON.parse(shell.store.get('session') ?? '')).toMatchObject({ tabs: [{ url: 'http://127.0.0.1:9/last' }], activeIndex: 0 });
    expect(names()).toContain('close_tab');
    expect(names()).not.toContain('shell:window.close');
    await act(async () => shell.release());
    expect(names()).toContain('shell:window.close');
  });

  it('closes the window after a second when the write does not come back', async () => {
    vi.useFakeTimers();
    const shell = installShell({});
    await render();
    await act(async () => shell.emit('tab://open-new', 'http://127.0.0.1:9/last'));
    await act(async () => container.querySelectorAll<HTMLElement>('.tab-close')[0]?.click());
    shell.holdWrites = true;
    await act(async () => container.querySelector<HTMLElement>('.tab-close')?.click());
    await act(async () => vi.advanceTimersByTimeAsync(999));
    expect(shell.calls.map(([name]) => name)).not.toContain('shell:window.close');
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(shell.calls.map(([name]) => name)).toContain('shell:window.close');
  });
});
