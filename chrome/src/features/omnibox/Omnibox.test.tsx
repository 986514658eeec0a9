import { act } from 'react';
import { createRoot, type Root as ReactRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { Root } from '../../app/Root';
import type { NativeBridge, ShellEvent } from '../../shell/bridge';

const windowKind = vi.hoisted(() => ({ incognito: false }));
vi.mock('../window/tearoff', async (original) => ({
  ...(await original<typeof import('../window/tearoff')>()),
  isIncognitoWindow: () => windowKind.incognito,
}));

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

class NoopResizeObserver {
  observe() {}
  disconnect() {}
}

function installShell(label: string) {
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  const calls: [string, Record<string, unknown>][] = [];
  const bridge: NativeBridge = {
    label,
    invoke: async (name, args) => {
      calls.push([name, args ?? {}]);
      return null;
    },
    shell: async () => null,
    listen: (name, callback) => {
      const set = listeners.get(name) ?? new Set();
      listeners.set(name, set);
      set.add(callback);
      return () => set.delete(callback);
    },
  };
  window.__VESSARO_SHELL__ = bridge;
  return {
    calls,
    named: (name: string) => calls.filter(([call]) => call === name).map(([, args]) => args),
    emit: (event: string, payload: unknown) => act(async () => listeners.get(event)?.forEach((callback) => callback({ event, payload }))),
  };
}

let root: ReactRoot;
let container: HTMLDivElement;

async function render(mode: Parameters<typeof Root>[0]['mode'] = { kind: 'browser-window' }) {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root.render(<Root mode={mode} />));
}

const field = () => container.querySelector<HTMLInputElement>('.address-field')!;
const type = (text: string) =>
  act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field(), text);
    field().dispatchEvent(new Event('input', { bubbles: true }));
  });
const key = (name: string, init: KeyboardEventInit = {}) =>
  act(async () => field().dispatchEvent(new KeyboardEvent('keydown', { key: name, bubbles: true, cancelable: true, ...init })));
const rowTexts = (selector: string) =>
  [...container.querySelectorAll(`${selector} .suggestion`)].map(
    (row) => `${row.getAttribute('aria-selected') === 'true' ? '*' : ''}${row.querySelector('.suggestion-title')!.textContent} | ${row.querySelector('.suggestion-label')!.textContent}`,
  );

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', NoopResizeObserver);
  vi.spyOn(document, 'hasFocus').mockReturnValue(true);
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.__VESSARO_SHELL__;
  delete (window as { __VESSARO_OMNIBOX_OVERLAY__?: unknown }).__VESSARO_OMNIBOX_OVERLAY__;
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('the omnibox without the shell', () => {
  it('lists the rows in the page, moves the highlight and enters an expression as a search', async () => {
    await render();
    expect(field().getAttribute('role')).toBe('combobox');
    await type('2+2');
    expect(field().getAttribute('aria-expanded')).toBe('true');
    expect(rowTexts('#omnibox-suggestions')).toEqual(['= 4 | Calculator']);
    await key('ArrowDown');
    expect(rowTexts('#omnibox-suggestions')).toEqual(['*= 4 | Calculator']);
    await key('Enter');
    expect(field().value).toBe('https://vessaro.com/find?q=2%2B2');
    expect(container.querySelector('#omnibox-suggestions')).toBeNull();
  });

  it('drops the typed text when the field loses the focus', async () => {
    await render();
    await type('half typed');
    await act(async () => field().blur());
    expect(field().value).toBe('');
  });

  it('does nothing on Enter while an input method composes', async () => {
    await render();
    await type('ni');
    await key('Enter', { isComposing: true });
    expect(field().value).toBe('ni');
    expect(container.querySelector('[role="tab"]')?.textContent).toBe('New Tab');
  });

  it('chooses a row pressed with the mouse, keeping the focus in the field', async () => {
    await render();
    await type('example.com');
    const row = container.querySelector('#omnibox-suggestions .suggestion')!;
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 });
    await act(async () => row.dispatchEvent(press));
    expect(press.defaultPrevented).toBe(true);
    expect(field().value).toBe('https://example.com');
  });
});

describe('the omnibox in the shell', () => {
  it('shows and renders its panel, and parks it when the list closes', async () => {
    const shell = installShell('win-3');
    await render();
    await type('2+2');
    const shows = shell.named('show_omnibox_overlay');
    expect(shows.at(-1)).toEqual({ owner: 'win-3', x: 0, y: 6, width: 0, height: 56 });
    const renders = shell.named('omnibox_render');
    expect(renders.at(-1)).toMatchObject({ owner: 'win-3', payload: { highlight: -1, mode: 'light', items: [{ title: '= 4', label: 'Calculator' }] } });
    const order = shell.calls.map(([name]) => name).filter((name) => name.includes('omnibox'));
    expect(order.indexOf('show_omnibox_overlay')).toBeLessThan(order.indexOf('omnibox_render'));
    expect(container.querySelector('#omnibox-suggestions')).toBeNull();
    await key('Escape');
    expect(shell.named('hide_omnibox_overlay')).toEqual([{ owner: 'win-3' }]);
  });

  it('takes picks for its current rows, and ignores those past the last row or without the focus', async () => {
    const shell = installShell('win-3');
    await render();
    await type('example.com');
    await shell.emit('omnibox://pick', { index: 9 });
    await shell.emit('omnibox://pick', 'junk');
    expect(field().value).toBe('example.com');
    vi.mocked(document.hasFocus).mockReturnValue(false);
    await shell.emit('omnibox://pick', { index: 0 });
    expect(field().value).toBe('example.com');
    vi.mocked(document.hasFocus).mockReturnValue(true);
    await shell.emit('omnibox://pick', { index: 0 });
    expect(shell.named('create_tab').at(-1)).toMatchObject({ url: 'https://example.com' });
  });
});

describe('the warm-up', () => {
  it('warms the typed address up in a normal window and never in a private one', async () => {
    for (const incognito of [false, true]) {
      windowKind.incognito = incognito;
      const shell = installShell('win-3');
      await render();
      await type('example.com');
      await act(async () => new Promise((resolve) => setTimeout(resolve, 300)));
      expect(shell.named('preconnect')).toEqual(incognito ? [] : [{ url: 'https://example.com' }]);
      await act(async () => root.unmount());
      container.remove();
    }
    windowKind.incognito = false;
    await render();
  });
});

describe('the suggestion panel page', () => {
  const payload = {
    items: [
      { key: 'math:result', title: '= 4', subtitle: '2+2', kind: 'math', label: 'Calculator' },
      { key: 'broken', kind: 'recent' },
      { key: 'recent:https://a.test/', title: 'a.test', subtitle: 'https://a.test/', kind: 'recent', label: 'Recent', favicon: 'https://a.test/i.png' },
    ],
    highlight: 2,
    tokens: { '--accent': '#ff0000' },
    mode: 'dark',
  };

  it('draws the rendered rows with their theme and reports presses by row index', async () => {
    const shell = installShell('omni-win-3');
    await render({ kind: 'omnibox-overlay' });
    expect(rowTexts('.suggestions-overlay')).toEqual([]);
    (window as { __VESSARO_OMNIBOX_OVERLAY__?: unknown }).__VESSARO_OMNIBOX_OVERLAY__ = { owner: 'win-3' };
    await act(async () => root.unmount());
    await render({ kind: 'omnibox-overlay' });
    await shell.emit('omnibox://render', 'not an object');
    await shell.emit('omnibox://render', payload);
    expect(rowTexts('.suggestions-overlay')).toEqual(['= 4 | Calculator', '*a.test | Recent']);
    expect(container.querySelector('.suggestions-overlay img')).toBeNull();
    expect(document.documentElement.style.getPropertyValue('--accent')).toBe('#ff0000');
    expect(document.documentElement.style.colorScheme).toBe('dark');
    const rows = container.querySelectorAll('.suggestions-overlay .suggestion');
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true, button: 0 });
    await act(async () => rows[1]!.dispatchEvent(press));
    expect(press.defaultPrevented).toBe(true);
    expect(shell.named('omnibox_pick')).toEqual([{ owner: 'win-3', index: 2 }]);
  });
});
