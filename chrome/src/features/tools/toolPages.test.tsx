import { act } from 'react';
import { createRoot, type Root as ReactRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { NativeBridge, ShellEvent } from '../../shell/bridge';
import { clearingQuery, findQuery, findReducer, findStatus, initialFind } from './findState';
import { readFindResult, readSavedData, readShareData, readSiteInfoData, readUrlPayload, rowHost } from './toolData';
import { ToolPage } from './ToolPage';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

describe('find state', () => {
  it('shows "No results" only while the last result is false and there is text', () => {
    let state = findReducer(initialFind, { type: 'text', text: 'x'.repeat(10_000) });
    expect(findStatus(state)).toBe('');
    state = findReducer(state, { type: 'result', found: false });
    expect(findStatus(state)).toBe('No results');
    state = findReducer(state, { type: 'result', found: true });
    expect(findStatus(state)).toBe('');
    state = findReducer(findReducer(state, { type: 'result', found: false }), { type: 'text', text: '' });
    expect(state).toEqual({ text: '', found: null });
    expect(findStatus(state)).toBe('');
  });

  it.each([
    ['forward', 'abc', true, { tabId: 't', query: 'abc', forward: true, matchCase: false }],
    ['backward', 'abc', false, { tabId: 't', query: 'abc', forward: false, matchCase: false }],
    ['nothing for an empty text', '', true, null],
  ])('searches %s', (_case, text, forward, query) => {
    expect(findQuery('t', text, forward)).toEqual(query);
  });

  it('clears with an empty forward query', () => {
    expect(clearingQuery('t')).toEqual({ tabId: 't', query: '', forward: true, matchCase: false });
  });
});

describe('tool data with wrong types', () => {
  it.each([
    [null],
    ['text'],
    [{ saved: 'x', url: 3, title: {}, origin: 5, protectionOn: 'no' }],
  ])('reads %j as empty', (data) => {
    expect(readSavedData(data)).toEqual([]);
    expect(readShareData(data)).toEqual({ url: '', title: '' });
    expect(readSiteInfoData(data)).toEqual({ origin: '', protectionOn: true });
  });

  it.each([
    [{ tabId: 't', found: true }, true],
    [{ tabId: 't', found: 'false' }, null],
    [{ tabId: 'u', found: false }, null],
    ['t', null],
  ])('reads the find result %j', (payload, found) => {
    expect(readFindResult(payload, 't')).toBe(found);
  });

  it.each([
    [{ url: 'https://a/' }, 'https://a/'],
    [{ url: '' }, null],
    [{ url: 5 }, null],
    ['https://a/', null],
    [null, null],
  ])('reads the saved event payload %j', (payload, url) => {
    expect(readUrlPayload(payload)).toBe(url);
  });

  it.each([
    ['http://127.0.0.1:8000/a', '127.0.0.1:8000'],
    ['https://a.example/', 'a.example'],
    ['not a url', 'not a url'],
  ])('shows %s under the host %s', (url, host) => {
    expect(rowHost(url)).toBe(host);
  });
});

interface FakeShell {
  calls: [string, Record<string, unknown>][];
  failing: Set<string>;
  emit: (event: string, payload: unknown) => void;
}

function installShell(): FakeShell {
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  const shell: FakeShell = {
    calls: [],
    failing: new Set(),
    emit: (event, payload) => listeners.get(event)?.forEach((callback) => callback({ event, payload })),
  };
  const answer = (name: string, args: Record<string, unknown> = {}) => {
    shell.calls.push([name, args]);
    if (shell.failing.has(name)) {
      return Promise.reject(new Error('refused'));
    }
    return Promise.resolve(name === 'shell:app.default_handler' ? (args.scheme === 'mailto' ? 'Mail' : null) : null);
  };
  const bridge: NativeBridge = {
    label: 'tool-share',
    invoke: (name, args) => answer(name, args),
    shell: (name, args) => answer(`shell:${name}`, args),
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

let root: ReactRoot | undefined;
let container: HTMLDivElement | undefined;

async function renderTool(tool: string, data: unknown) {
  const host = document.createElement('div');
  host.id = 'root';
  document.body.append(host);
  const created = createRoot(host);
  container = host;
  root = created;
  await act(async () => created.render(<ToolPage mode={{ kind: 'tool-overlay', tool, data, owner: 'win-1' }} />));
  await act(async () => {});
}

const page = () => container as HTMLDivElement;
const button = (label: string) =>
  [...page().querySelectorAll<HTMLElement>('button')].find((b) => b.textContent === label || b.getAttribute('aria-label') === label);

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', class {
    observe() {}
    disconnect() {}
  });
});
afterEach(async () => {
  await act(async () => root?.unmount());
  container?.remove();
  root = undefined;
  container = undefined;
  delete window.__VESSARO_SHELL__;
  vi.unstubAllGlobals();
  vi.useRealTimers();
});

describe('tool pages', () => {
  it('sends a removal and then an opening from one saved panel, in that order', async () => {
    const shell = installShell();
    await renderTool('saved', { saved: [{ url: 'https://a/', title: 'A', savedAt: 1 }, { url: 'https://b/', title: '', savedAt: 2 }], ax: 900, ay: 86 });
    await act(async () => button('Remove A from Saved')?.click());
    expect(button('Remove A from Saved')).toBeUndefined();
    await act(async () => page().querySelector<HTMLElement>('.saved-open')?.click());
    const sent = shell.calls.filter(([name]) => name === 'tool_emit' || name === 'hide_tool_overlay');
    expect(sent).toEqual([
      ['tool_emit', { owner: 'win-1', event: 'saved://remove', payload: { url: 'https://a/' } }],
      ['tool_emit', { owner: 'win-1', event: 'saved://open', payload: { url: 'https://b/' } }],
      ['hide_tool_overlay', { tool: 'saved', owner: 'win-1' }],
    ]);
  });

  it('shows Email only with a mail handler, and closes at once when the clipboard refuses', async () => {
    const shell = installShell();
    shell.failing.add('shell:app.copy_text');
    await renderTool('share', { url: 'https://a/?x=1&y#z', title: 'T' });
    expect(button('Email')).toBeDefined();
    expect(button('Message')).toBeUndefined();
    await act(async () => button('Copy link')?.click());
    expect(shell.calls.find(([name]) => name === 'shell:app.copy_text')?.[1]).toEqual({ text: 'https://a/?x=1&y#z' });
    expect(shell.calls.at(-1)).toEqual(['hide_tool_overlay', { tool: 'share', owner: 'win-1' }]);
    expect(button('Copied')).toBeUndefined();
  });

  it('reads "Copied" after a copy and closes 650 ms later', async () => {
    vi.useFakeTimers();
    const shell = installShell();
    await renderTool('share', { url: 'https://a/', title: '' });
    await act(async () => button('Copy link')?.click());
    expect(button('Copied')).toBeDefined();
    const hidden = () => shell.calls.some(([name]) => name === 'hide_tool_overlay');
    await act(async () => vi.advanceTimersByTimeAsync(649));
    expect(hidden()).toBe(false);
    await act(async () => vi.advanceTimersByTimeAsync(1));
    expect(hidden()).toBe(true);
  });

  it('sends the mailto address through open_external, then hides', async () => {
    const shell = installShell();
    await renderTool('share', { url: 'https://a/#x', title: 'Line\nbreak' });
    await act(async () => button('Email')?.click());
    const names = shell.calls.map(([name]) => name).filter((name) => !name.startsWith('shell:') && name !== 'resize_tool_overlay');
    expect(names).toEqual(['open_external', 'hide_tool_overlay']);
    expect(shell.calls.find(([name]) => name === 'open_external')?.[1]).toEqual({ url: 'mailto:?subject=Line%0Abreak&body=https%3A%2F%2Fa%2F%23x' });
  });

  it('sizes itself from its anchor', async () => {
    const shell = installShell();
    Object.defineProperty(HTMLElement.prototype, 'scrollWidth', { configurable: true, get: () => 320 });
    Object.defineProperty(HTMLElement.prototype, 'scrollHeight', { configurable: true, get: () => 200 });
    try {
      await renderTool('siteinfo', { origin: 'http://127.0.0.1:8000', protectionOn: false, ax: 100, ay: 50 });
    } finally {
      delete (HTMLElement.prototype as { scrollWidth?: number }).scrollWidth;
      delete (HTMLElement.prototype as { scrollHeight?: number }).scrollHeight;
    }
    expect(shell.calls.find(([name]) => name === 'resize_tool_overlay')?.[1]).toEqual({ tool: 'siteinfo', owner: 'win-1', x: 8, y: 50, width: 320, height: 200 });
    expect(button('Turn on for this site')).toBeDefined();
    expect(page().querySelector('[role="dialog"]')?.getAttribute('aria-label')).toBe('Site information for 127.0.0.1');
  });

  it('searches as the text changes, clears with an empty text and ignores other tabs and bad results', async () => {
    const shell = installShell();
    await renderTool('find', { tabId: 't1' });
    const field = page().querySelector<HTMLInputElement>('.find-field')!;
    const type = (text: string) =>
      act(async () => {
        const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!;
        setter.call(field, text);
        field.dispatchEvent(new Event('input', { bubbles: true }));
      });
    await type('needle');
    await act(async () => shell.emit('tab://find-result', { tabId: 't2', found: false }));
    await act(async () => shell.emit('tab://find-result', { tabId: 't1', found: 'no' }));
    expect(page().querySelector('.find-status')?.textContent).toBe('');
    await act(async () => shell.emit('tab://find-result', { tabId: 't1', found: false }));
    expect(page().querySelector('.find-status')?.textContent).toBe('No results');
    await act(async () => field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', shiftKey: true, bubbles: true })));
    await type('');
    expect(page().querySelector('.find-status')?.textContent).toBe('');
    expect(shell.calls.filter(([name]) => name === 'find_in_tab').map(([, args]) => [args.query, args.forward])).toEqual([
      ['needle', true],
      ['needle', false],
      ['', true],
    ]);
    await act(async () => field.dispatchEvent(new KeyboardEvent('keydown', { key: 'Escape', bubbles: true })));
    expect(shell.calls.slice(-2).map(([name]) => name)).toEqual(['find_in_tab', 'hide_tool_overlay']);
  });
});
