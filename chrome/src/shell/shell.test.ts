import { afterEach, describe, expect, it, vi } from 'vitest';

import type { NativeBridge, ShellEvent } from './bridge';
import {
  currentWindow,
  invoke,
  invokeLogged,
  invokeQuiet,
  listen,
  listenToolEvent,
  NoShellError,
  processControl,
  updater,
} from './shell';

afterEach(() => {
  delete window.__VESSARO_SHELL__;
});

describe('without the shell', () => {
  it.each([
    ['invoke', () => invoke('go_back', { id: 't1' })],
    ['currentWindow.setTitle', () => currentWindow.setTitle('x')],
    ['currentWindow.close', () => currentWindow.close()],
    ['currentWindow.minimize', () => currentWindow.minimize()],
    ['updater.check', () => updater.check()],
    ['updater.downloadAndInstall', () => updater.downloadAndInstall()],
    ['processControl.exit', () => processControl.exit()],
    ['processControl.relaunch', () => processControl.relaunch()],
  ])('%s rejects with NoShellError instead of throwing', async (_name, call) => {
    await expect(call()).rejects.toBeInstanceOf(NoShellError);
  });

  it('sends nothing through the quiet and logged calls and hears no events', async () => {
    expect(() => invokeQuiet('go_back', { id: 't1' })).not.toThrow();
    await expect(invokeLogged('go_back', { id: 't1' })).resolves.toBeUndefined();
    const stops = [listen('tab://lifecycle', () => {}), listenToolEvent('saved://open', () => {})];
    stops.forEach((stop) => expect(stop).not.toThrow());
  });
});

describe('in the shell', () => {
  function installBridge() {
    const sent: [string, unknown][] = [];
    const listeners = new Map<string, (event: ShellEvent) => void>();
    const bridge: NativeBridge = {
      label: 'win-1',
      invoke: async () => null,
      shell: async (name, args) => {
        sent.push([name, args]);
        return name === 'updater.check' ? { version: '2.0.0' } : null;
      },
      listen: (name, callback) => {
        listeners.set(name, callback);
        return () => listeners.delete(name);
      },
    };
    window.__VESSARO_SHELL__ = bridge;
    return { sent, emit: (event: string, payload: unknown) => listeners.get(event)?.({ event, payload }) };
  }

  it('calls the services by their table names with their arguments', async () => {
    const { sent } = installBridge();
    await currentWindow.setTitle('Docs');
    await currentWindow.close();
    await expect(updater.check()).resolves.toEqual({ version: '2.0.0' });
    expect(sent).toEqual([
      ['window.set_title', { title: 'Docs' }],
      ['window.close', undefined],
      ['updater.check', undefined],
    ]);
  });

  it('hands declared and tool events their payloads until stopped', () => {
    const { emit } = installBridge();
    const heard = vi.fn();
    const stopLifecycle = listen('tab://lifecycle', (payload) => heard('lifecycle', payload.tabId));
    const stopTool = listenToolEvent('saved://open', (payload) => heard('tool', payload));
    emit('tab://lifecycle', { tabId: 't1', phase: 'ready' });
    emit('saved://open', { url: 'https://a.example/' });
    stopLifecycle();
    stopTool();
    emit('tab://lifecycle', { tabId: 't2', phase: 'ready' });
    expect(heard.mock.calls).toEqual([
      ['lifecycle', 't1'],
      ['tool', { url: 'https://a.example/' }],
    ]);
  });
});

// Events declared in the tables are heard through `listen`, the names tool panels choose
// through `listenToolEvent`; tsc checks these lines.
function typeChecks(name: string) {
  listenToolEvent(name, () => {});
  // @ts-expect-error a declared event goes through listen
  listenToolEvent('tab://lifecycle', () => {});
  // @ts-expect-error a name outside the tables goes through listenToolEvent
  listen('saved://open', () => {});
}
void typeChecks;
