// The one module of the chrome that talks to the native shell: commands, events, and the
// window, updater and process services. Everything else imports from here, and everything
// here is safe to call without the shell (in an ordinary browser during development), where
// commands reject and events never arrive.

import { nativeBridge } from './bridge';
import type { CommandArgs, CommandName, CommandResult } from './commands';

export type { ShellEvent } from './bridge';

/** Whether the page runs inside the desktop shell. */
export function inShell(): boolean {
  return nativeBridge() !== undefined;
}

/** This web view's label: the window label for a browser window, "main" without the shell. */
export function windowLabel(): string {
  return nativeBridge()?.label ?? 'main';
}

export class NoShellError extends Error {
  constructor() {
    super('not running inside the desktop shell');
  }
}

/** Calls a native command; rejects with the command's error text. */
export function invoke<C extends CommandName>(
  command: C,
  args: CommandArgs<C>,
): Promise<CommandResult<C>> {
  const bridge = nativeBridge();
  if (!bridge) {
    return Promise.reject(new NoShellError());
  }
  return bridge.invoke(command, args as Record<string, unknown>) as Promise<CommandResult<C>>;
}

/** Listens to a shell event; returns the function that stops listening. */
export function listen<T>(event: string, callback: (payload: T) => void): () => void {
  const bridge = nativeBridge();
  if (!bridge) {
    return () => {};
  }
  return bridge.listen(event, (e) => callback(e.payload as T));
}

function service(name: string, args?: Record<string, unknown>): Promise<unknown> {
  const bridge = nativeBridge();
  return bridge ? bridge.shell(name, args) : Promise.reject(new NoShellError());
}

export const currentWindow = {
  setTitle: (title: string) => service('window.set_title', { title }),
  close: () => service('window.close'),
  minimize: () => service('window.minimize'),
};

export interface UpdateInfo {
  version: string;
  date?: string;
  body?: string;
}

export const updater = {
  /** The available update, or null when there is none. */
  check: () => service('updater.check') as Promise<UpdateInfo | null>,
  downloadAndInstall: () => service('updater.download_and_install') as Promise<null>,
};

export const processControl = {
  exit: () => service('process.exit'),
  relaunch: () => service('process.relaunch'),
};
