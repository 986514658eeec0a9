import { act } from 'react';
import { createRoot, type Root as ReactRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { NativeBridge, ShellEvent } from '../shell/bridge';
import { Root } from './Root';
import { seams } from './seams';

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;
// jsdom lays nothing out, so there is nothing to scroll.
Element.prototype.scrollIntoView = () => {};

class NoopResizeObserver {
  observe() {}
  disconnect() {}
}

interface FakeShell {
  calls: [string, unknown][];
  /** Every event name listened to, once per registration. */
  listened: string[];
  emit: (event: string, payload: unknown) => void;
}

function installShell({ windowCloses }: { windowCloses: boolean }): FakeShell {
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  const calls: [string, unknown][] = [];
  const listened: string[] = [];
  const bridge: NativeBridge = {
    label: 'win-2',
    invoke: async (name, args) => {
      calls.push([name, args]);
      return null;
    },
    shell: async (name, args) => {
      calls.push([`shell:${name}`, args]);
      if (name === 'window.close' && !windowCloses) {
        throw 'refused';
      }
      return null;
    },
    listen: (name, callback) => {
      listened.push(name);
      const set = listeners.get(name) ?? new Set();
      listeners.set(name, set);
      set.add(callback);
      return () => set.delete(callback);
    },
  };
  window.__VESSARO_SHELL__ = bridge;
  return {
    calls,
    listened,
    emit: (event, payload) => listeners.get(event)?.forEach((callback) => callback({ event, payload })),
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

const tabs = () => [...container.querySelectorAll<HTMLElement>('[role="tab"]')];
const toolbarShown = () => container.querySelector('.toolbar') !== null;
const click = (element: Element | undefined) => act(async () => (element as HTMLElement).click());

beforeEach(() => {
  vi.stubGlobal('ResizeObserver', NoopResizeObserver);
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.__VESSARO_SHELL__;
  vi.unstubAllGlobals();
});

describe('browser window', () => {
  it('starts with one start tab and the address row revealed and focused', async () => {
    await render();
    expect(tabs().map((tab) => tab.textContent)).toEqual(['New Tab']);
    expect(toolbarShown()).toBe(true);
    expect(document.activeElement?.className).toBe('address-field');
  });

  it('alternates revealing and hiding the address row on clicks on the active web tab', async () => {
    const shell = installShell({ windowCloses: false });
    await render();
    // The row the start tab revealed stays over the web tab that opens.
    await act(async () => shell.emit('tab://open-new', 'https://a.example/'));
    const shown = [];
    for (let i = 0; i < 3; i += 1) {
      await click(tabs()[1]);
      shown.push(toolbarShown());
    }
    expect(shown).toEqual([false, true, false]);
  });

  it('keeps the address row of a start tab whatever is clicked', async () => {
    await render();
    const shown = [];
    for (let i = 0; i < 2; i += 1) {
      await click(tabs()[0]);
      await click(container.querySelector('main.content')!);
      shown.push(toolbarShown());
    }
    expect(shown).toEqual([true, true]);
  });

  it('follows where the tab is, keeps typed text, and focuses the page the user entered once it commits', async () => {
    const shell = installShell({ windowCloses: false });
    await render();
    const field = () => container.querySelector<HTMLInputElement>('.address-field')!;
    const button = (label: string) => container.querySelector<HTMLButtonElement>(`.toolbar [aria-label="${label}"]`)!;
    const type = (text: string) =>
      act(async () => {
        Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field(), text);
        field().dispatchEvent(new Event('input', { bubbles: true }));
      });
    const enter = () =>
      act(async () => field().dispatchEvent(new KeyboardEvent('keydown', { key: 'Enter', bubbles: true })));
    // Enter hides the address row over a web tab; the user opens it again to type.
    const reveal = () => act(async () => shell.emit('menu://action', 'focus_address'));
    const report = (url: string, canGoBack: boolean, canGoForward = false) =>
      act(async () => shell.emit('tab://url', { tabId: id, url, canGoBack, canGoForward }));
    const focusCalls = () => shell.calls.filter(([name]) => name === 'focus_tab');

    expect([button('Back').disabled, button('Forward').disabled]).toEqual([true, true]);
    await type('a.example/sub');
    await enter();
    const { id } = shell.calls.find(([name]) => name === 'create_tab')![1] as { id: string };
    expect(focusCalls()).toEqual([]);
    // The server sent /sub on to /sub/: the field shows it, and the page takes the focus.
    await report('https://a.example/sub/', false);
    expect(field().value).toBe('https://a.example/sub/');
    expect(focusCalls()).toEqual([['focus_tab', { id }]]);
    expect([button('Back').disabled, button('Forward').disabled]).toEqual([true, true]);
    // Later reports (a fragment jump) move the field but not the focus again.
    await report('https://a.example/sub/#part', true);
    expect(field().value).toBe('https://a.example/sub/#part');
    expect([button('Back').disabled, button('Forward').disabled]).toEqual([false, true]);
    expect(focusCalls()).toHaveLength(1);
    // What the user types stays over a pushState; typing again keeps the focus in the chrome.
    await reveal();
    await type('b.exa');
    await report('https://a.example/pushed', true, true);
    expect(field().value).toBe('b.exa');
    expect([button('Back').disabled, button('Forward').disabled]).toEqual([false, false]);
    await type('b.example');
    await enter();
    await reveal();
    await type('c.exa');
    await report('https://b.example/', true);
    expect(field().value).toBe('c.exa');
    expect(focusCalls()).toHaveLength(1);
    // A report for a tab the window does not have, or a malformed one, changes nothing.
    await act(async () => shell.emit('tab://url', { tabId: 'other', url: 'https://x.example/', canGoBack: true, canGoForward: true }));
    await act(async () => shell.emit('tab://url', { tabId: id, url: 'https://x.example/' }));
    expect([button('Back').disabled, button('Forward').disabled]).toEqual([false, true]);
  });

  it('closing the only tab without the shell leaves an empty window', async () => {
    await render();
    await click(container.querySelector('.tab-close')!);
    expect(tabs()).toHaveLength(0);
    expect(container.textContent).toContain('No open tabs');
  });

  it('draws a tab icon only from the data its tab hands over, never from the page icon address', async () => {
    const shell = installShell({ windowCloses: true });
    await render();
    await act(async () => shell.emit('tab://open-new', 'https://a.example/'));
    const { id } = shell.calls.find(([name]) => name === 'create_tab')![1] as { id: string };
    // The images the strip draws besides the start tab's logo.
    const icons = () =>
      [...container.querySelectorAll<HTMLImageElement>('[role="tab"] img.tab-icon')]
        .map((img) => img.getAttribute('src'))
        .filter((src) => !src?.includes('logo'));
    const png = 'data:image/png;base64,iVBORw0KGgo=';
    await act(async () => shell.emit('tab://lifecycle', { tabId: id, phase: 'ready', title: 'A', favicon: 'https://a.example/i.png' }));
    expect(icons()).toEqual([]);
    await act(async () => shell.emit('tab://icon', { tabId: id, data: 'https://a.example/i.png' }));
    expect(icons()).toEqual([]);
    await act(async () => shell.emit('tab://icon', { tabId: id, data: png }));
    expect(icons()).toEqual([png]);
    await act(async () => shell.emit('tab://icon', { tabId: id, data: '' }));
    expect(icons()).toEqual([]);
  });

  it('closing the only tab in the shell closes its web view, then the window', async () => {
    const shell = installShell({ windowCloses: true });
    await render();
    shell.emit('tab://open-new', 'https://example.com/');
    await act(async () => {});
    const id = (shell.calls.find(([name]) => name === 'create_tab')![1] as { id: string }).id;
    await click(container.querySelector('.tab-close')!);
    await click(container.querySelector('.tab-close')!);
    const tail = shell.calls.map(([name]) => name).filter((name) => name === 'close_tab' || name === 'shell:window.close');
    expect(tail).toEqual(['close_tab', 'close_tab', 'shell:window.close']);
    expect(shell.calls.filter(([name]) => name === 'close_tab').map(([, args]) => args)).toContainEqual({ id });
  });

  it('shows Failed to load for a lifecycle error without text', async () => {
    const shell = installShell({ windowCloses: false });
    await render();
    // A page's address is taken as it is, never read as typed text.
    shell.emit('tab://open-new', 'example.com');
    shell.emit('tab://open-new', 'file:///etc/passwd');
    await act(async () => {});
    expect(shell.calls.some(([name]) => name === 'create_tab')).toBe(false);
    shell.emit('tab://open-new', 'https://example.com');
    await act(async () => {});
    const created = shell.calls.find(([name]) => name === 'create_tab')![1];
    expect(created).toMatchObject({ chrome: 'win-2', url: 'https://example.com', incognito: false });
    shell.emit('tab://lifecycle', { tabId: (created as { id: string }).id, phase: 'error' });
    await act(async () => {});
    expect(tabs()[1]?.title).toBe('example.com\nhttps://example.com\nFailed to load');
    expect(container.querySelector('.error-page')?.textContent).toContain('Failed to load');
  });

  it("keeps a failed tab's web view parked while the address row comes and goes", async () => {
    const shell = installShell({ windowCloses: false });
    await render();
    shell.emit('tab://open-new', 'https://example.com/');
    await act(async () => {});
    const { id } = shell.calls.find(([name]) => name === 'create_tab')![1] as { id: string };
    await act(async () => shell.emit('tab://lifecycle', { tabId: id, phase: 'error' }));
    expect(shell.calls.filter(([name]) => name === 'show_tab').at(-1)?.[1]).toMatchObject({ id: '', ids: [expect.any(String), id] });
    shell.calls.length = 0;
    const shown = [];
    for (let i = 0; i < 2; i += 1) {
      await click(tabs()[1]);
      await act(() => new Promise((resolve) => requestAnimationFrame(resolve)));
      shown.push(toolbarShown());
    }
    expect(shown).toEqual([false, true]);
    const placing = shell.calls.filter(([name]) => name === 'set_content_bounds' || name === 'show_tab');
    expect(placing.map(([, args]) => (args as { id?: string; activeId?: string }).activeId ?? (args as { id: string }).id)).not.toContain(id);
  });

  it('tries a failed address again by loading it anew', async () => {
    const shell = installShell({ windowCloses: false });
    await render();
    shell.emit('tab://open-new', 'https://example.com/');
    await act(async () => {});
    const { id } = shell.calls.find(([name]) => name === 'create_tab')![1] as { id: string };
    await act(async () => shell.emit('tab://lifecycle', { tabId: id, phase: 'error' }));
    shell.calls.length = 0;
    await click([...container.querySelectorAll('.error-page button')].find((b) => b.textContent === 'Try again'));
    // The address row is open beside the error page, so its suggestion panel follows the tab
    // too, and the page's placement may follow the row a frame later: neither is navigation.
    const placing = ['show_tab', 'set_content_bounds'];
    const navigation = shell.calls.filter(([name]) => !placing.includes(name) && !name.includes('omnibox'));
    expect(navigation).toEqual([['navigate_tab', { id, url: 'https://example.com/' }]]);
    expect(tabs()[1]?.textContent).toBe('example.com');
    expect(container.querySelector('.error-page')).toBeNull();
  });

  it('opens the address row beside the error page and keeps it open while Try again is pressed', async () => {
    const shell = installShell({ windowCloses: false });
    await render();
    shell.emit('tab://open-new', 'https://example.com/');
    await act(async () => {});
    const { id } = shell.calls.find(([name]) => name === 'create_tab')![1] as { id: string };
    await act(async () => shell.emit('tab://lifecycle', { tabId: id, phase: 'ready' }));
    expect(toolbarShown()).toBe(false);
    await act(async () => shell.emit('tab://lifecycle', { tabId: id, phase: 'error', error: 'Connection refused' }));
    expect(toolbarShown()).toBe(true);
    expect(document.activeElement?.className).toBe('address-field');
    const button = [...container.querySelectorAll<HTMLElement>('.error-page button')].find((b) => b.textContent === 'Try again')!;
    const press = new MouseEvent('mousedown', { bubbles: true, cancelable: true });
    await act(async () => button.dispatchEvent(press));
    // The press does not take the focus out of the address row, which would hide it.
    expect(press.defaultPrevented).toBe(true);
    expect(toolbarShown()).toBe(true);
  });

  it('takes the mood and mode of a signed-in identity and keeps them when signed out', async () => {
    const shell = installShell({ windowCloses: false });
    await render();
    const root = document.documentElement;
    await act(async () => shell.emit('vessaro://identity', { signedIn: true, mood: 'space', mode: 'dark' }));
    expect(root.style.getPropertyValue('--chrome-bg')).toContain('#050008');
    expect(root.style.colorScheme).toBe('dark');
    expect(shell.calls.filter(([name]) => name === 'set_overscroll_color').at(-1)?.[1]).toMatchObject({ color: '#050008' });
    await act(async () => shell.emit('vessaro://identity', { signedIn: false, mood: 'reef', mode: 'light' }));
    expect(root.style.getPropertyValue('--accent')).toBe('#c4b5fd');
  });

  it('acts on menu actions with the tabs current when they arrive', async () => {
    const shell = installShell({ windowCloses: false });
    await render();
    await act(async () => {
      shell.emit('tab://open-new', 'https://a.example/');
      shell.emit('tab://open-new', 'https://b.example/');
      shell.emit('menu://action', 'prev_tab');
      shell.emit('menu://action', 'close_tab');
      shell.emit('menu://action', 'no_such_action');
    });
    expect(tabs().map((tab) => tab.textContent)).toEqual(['New Tab', 'b.example']);
    expect(tabs().map((tab) => tab.getAttribute('aria-selected'))).toEqual(['true', 'false']);
  });

  it('registers its shell listeners once, however often it renders', async () => {
    const shell = installShell({ windowCloses: false });
    await render();
    const registered = [...shell.listened];
    expect(registered).toContain('tab://lifecycle');
    await act(async () => {
      shell.emit('tab://open-new', 'https://a.example/');
      shell.emit('vessaro://identity', { signedIn: true, mood: 'space', mode: 'dark' });
    });
    await click(tabs()[1]);
    await click(tabs()[0]);
    expect(tabs()).toHaveLength(2);
    expect(shell.listened).toEqual(registered);
  });

  it('calls the seams with the tab the flow is at', async () => {
    const shell = installShell({ windowCloses: true });
    const heard: unknown[][] = [];
    const removers = [
      seams.openFindBar.register((tabId) => heard.push(['find', tabId])),
      seams.provisionLoadedTab.register((tabId) => heard.push(['provision', tabId])),
      seams.saveSessionBeforeWindowCloses.register((state, incognito) =>
        heard.push(['save', state.tabs.map((tab) => tab.id), incognito]),
      ),
    ];
    try {
      await render();
      await act(async () => shell.emit('menu://action', 'find'));
      await act(async () => shell.emit('tab://open-new', 'https://a.example/'));
      const { id } = shell.calls.find(([name]) => name === 'create_tab')![1] as { id: string };
      await act(async () => {
        shell.emit('menu://action', 'find');
        shell.emit('tab://lifecycle', { tabId: id, phase: 'loading', url: 'https://a.example/' });
        shell.emit('tab://lifecycle', { tabId: id, phase: 'ready' });
      });
      await click(container.querySelectorAll('.tab-close')[0]);
      await click(container.querySelectorAll('.tab-close')[0]);
      expect(heard).toEqual([
        ['find', id],
        ['provision', id],
        ['save', [id], false],
      ]);
    } finally {
      removers.forEach((remove) => remove());
    }
  });
});
