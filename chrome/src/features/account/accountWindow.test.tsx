import { act } from 'react';
import { createRoot, type Root as ReactRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { Root } from '../../app/Root';
import type { NativeBridge, ShellEvent } from '../../shell/bridge';

// Every step of the account client and of the shell lands in one record, in order.
const record = vi.hoisted(() => ({ calls: [] as string[] }));
const client = vi.hoisted(() => ({
  configured: true,
  signInWithCustomToken: vi.fn(async (token: string) => {
    record.calls.push(`signInWithCustomToken`);
    return `uid-${token.length}`;
  }),
  currentUser: vi.fn(async () => null),
  createHandoffToken: vi.fn(async () => 'handoff'),
  signOut: vi.fn(async () => {
    record.calls.push('signOut');
  }),
}));
vi.mock('../../service/account', () => ({ account: client }));

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;
Element.prototype.scrollIntoView = () => {};

class NoopResizeObserver {
  observe() {}
  disconnect() {}
}

function installShell({ others = [] as string[], windowCloses = true } = {}) {
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  const args: [string, Record<string, unknown>][] = [];
  const bridge: NativeBridge = {
    label: 'win-1',
    invoke: async (name, given) => {
      args.push([name, given ?? {}]);
      record.calls.push(name === 'tool_emit' ? `tool_emit ${String(given?.owner)} ${String(given?.event)}` : name);
      if (name === 'list_other_windows') {
        return others.map((label) => ({ label, title: label }));
      }
      return null;
    },
    shell: async (name) => {
      record.calls.push(`shell:${name}`);
      if (name === 'window.close' && !windowCloses) {
        throw new Error('refused');
      }
      return null;
    },
    listen: (name, callback) => {
      const set = listeners.get(name) ?? new Set();
      listeners.set(name, set);
      set.add(callback);
      return () => set.delete(callback);
    },
  };
  window.__VESSARO_SHELL__ = bridge;
  return {
    named: (name: string) => args.filter(([call]) => call === name).map(([, given]) => given),
    emit: (event: string, payload: unknown) => act(async () => listeners.get(event)?.forEach((callback) => callback({ event, payload }))),
  };
}

let root: ReactRoot;
let container: HTMLDivElement;

async function render() {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root.render(<Root mode={{ kind: 'browser-window' }} />));
}

const chip = () => container.querySelector<HTMLButtonElement>('.profilechip-btn')!;
const clearButton = () => container.querySelector<HTMLButtonElement>('.profilechip-clear');
const identity = (fields: Record<string, unknown>) => ({ signedIn: true, name: 'Ada Lovelace', avatarUrl: null, mood: null, mode: null, ...fields });
const tabIds = (shell: ReturnType<typeof installShell>) => shell.named('create_tab').map((given) => [given.id, given.url]);

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', NoopResizeObserver);
  record.calls = [];
  client.currentUser.mockClear();
  client.signInWithCustomToken.mockClear();
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.__VESSARO_SHELL__;
  vi.unstubAllGlobals();
});

describe("the window's session token", () => {
  it('goes to service tabs as they become ready, once per token', async () => {
    const shell = installShell();
    await render();
    await shell.emit('tab://open-new', 'https://notes.vessaro.com/');
    await shell.emit('tab://open-new', 'https://example.test/');
    const [[serviceTab], [otherTab]] = tabIds(shell) as [[string, string], [string, string]];

    await shell.emit('vessaro://identity', identity({ sessionToken: 'tok-1' }));
    expect(shell.named('set_tab_session')).toEqual([{ id: serviceTab, token: 'tok-1' }]);
    expect(client.signInWithCustomToken).toHaveBeenCalledOnce();

    await shell.emit('vessaro://identity', identity({ sessionToken: 'tok-1' }));
    expect(shell.named('set_tab_session')).toHaveLength(1);
    expect(client.signInWithCustomToken).toHaveBeenCalledOnce();

    for (const tabId of [serviceTab, otherTab]) {
      await shell.emit('tab://lifecycle', { tabId, phase: 'ready', url: tabId === serviceTab ? 'https://notes.vessaro.com/' : 'https://example.test/' });
    }
    expect(shell.named('set_tab_session')).toEqual([
      { id: serviceTab, token: 'tok-1' },
      { id: serviceTab, token: 'tok-1' },
    ]);
  });

  it('sends nothing before a token is held', async () => {
    const shell = installShell();
    await render();
    await shell.emit('tab://open-new', 'https://vessaro.com/me');
    const [[id]] = tabIds(shell) as [[string]];
    await shell.emit('tab://lifecycle', { tabId: id, phase: 'ready', url: 'https://vessaro.com/me' });
    expect(shell.named('set_tab_session')).toEqual([]);
  });
});

describe('the profile chip', () => {
  it('reads "Account" with no identity, then the name of the one held', async () => {
    const shell = installShell();
    await render();
    expect([chip().getAttribute('aria-label'), chip().title, chip().textContent]).toEqual(['Account', 'Account', '']);
    expect(chip().querySelector('.icon')).not.toBeNull();
    await shell.emit('vessaro://identity', identity({ name: '  Ada Lovelace ' }));
    expect([chip().getAttribute('aria-label'), chip().title, chip().textContent]).toEqual(['Account: Ada Lovelace', 'Ada Lovelace', 'Ada Lovelace']);
    expect(chip().getAttribute('aria-haspopup')).toBe('true');
  });

  it('opens on a press and closes on a mouse-down outside it', async () => {
    installShell();
    await render();
    expect(clearButton()).toBeNull();
    await act(async () => chip().click());
    expect(chip().getAttribute('aria-expanded')).toBe('true');
    expect(clearButton()?.textContent).toBe('Clear Browser for Next User');
    await act(async () => clearButton()!.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(clearButton()).not.toBeNull();
    await act(async () => document.body.dispatchEvent(new MouseEvent('mousedown', { bubbles: true })));
    expect(clearButton()).toBeNull();
    expect(chip().getAttribute('aria-expanded')).toBe('false');
  });
});

describe('clearing the browser for the next user', () => {
  const storeWrites = (shell: ReturnType<typeof installShell>) =>
    Object.fromEntries(shell.named('store_set').map((given) => [given.key, given.value]));

  it('tells the other windows first, then flushes the journal, signs out, wipes, resets the store and closes', async () => {
    const shell = installShell({ others: ['win-2', 'win-5'] });
    await render();
    record.calls = [];
    await act(async () => chip().click());
    await act(async () => clearButton()!.click());
    const steps = record.calls.filter((call) => call !== 'store_set');
    expect(steps).toEqual([
      'list_other_windows',
      'tool_emit win-2 account://reset',
      'tool_emit win-5 account://reset',
      // The previous user's journal entries go to their own area before the sign-out.
      'telemetry_peek',
      'signOut',
      'wipe_web_data',
      'shell:window.close',
    ]);
    // The store is reset between the wipe and the close.
    const wipe = record.calls.indexOf('wipe_web_data');
    expect(record.calls.slice(wipe + 1, -1).every((call) => call === 'store_set')).toBe(true);
    expect(storeWrites(shell)).toMatchObject({ saved: '[]', session: '', recents: '[]', 'blocking-off': '[]' });
    expect(clearButton()).toBeNull();
  });

  it('clears the window in place when it cannot close', async () => {
    const shell = installShell({ windowCloses: false });
    await render();
    await shell.emit('tab://open-new', 'https://example.test/');
    await shell.emit('vessaro://identity', identity({ sessionToken: 'tok-1', mood: 'sunset' }));
    expect(document.documentElement.style.getPropertyValue('--accent')).toBe('#c2410c');
    await act(async () => chip().click());
    await act(async () => clearButton()!.click());
    const tabs = [...container.querySelectorAll('[role="tab"]')].map((tab) => tab.textContent);
    // The blank start tab goes, the web tab stays, a new start tab opens.
    expect(tabs).toEqual(['example.test', 'New Tab']);
    expect(chip().getAttribute('aria-label')).toBe('Account');
    expect(document.documentElement.style.getPropertyValue('--accent')).toBe('#2a53cd');
    // The token was forgotten: the same one is taken anew.
    await shell.emit('vessaro://identity', identity({ sessionToken: 'tok-1' }));
    expect(client.signInWithCustomToken).toHaveBeenCalledTimes(2);
  });

  it('in another window, stops saving and closes when asked', async () => {
    const shell = installShell();
    await render();
    record.calls = [];
    await shell.emit('account://reset', null);
    expect(record.calls).toEqual(['shell:window.close']);
  });
});
