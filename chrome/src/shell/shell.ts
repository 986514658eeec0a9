// The one module of the chrome that talks to the native shell: commands, events, and the
// window, updater and process services. Everything else imports from here, and everything
// here is safe to call without the shell (in an ordinary browser during development), where
// commands reject and events never arrive.

import { nativeBridge } from './bridge';
import type { Commands } from './commands';
import type { PendingCommands } from './pendingCommands';

export type { ShellEvent } from './bridge';
export type { ContentBounds } from './geometry';

/** Every command the chrome may call: the generated table plus those still pending there. */
export type AllCommands = Commands & PendingCommands;
export type CommandName = keyof AllCommands;
export type CommandArgs<C extends CommandName> = AllCommands[C]['args'];
export type CommandResult<C extends CommandName> = AllCommands[C]['result'];

// A command is declared in one place: once the generated table has it, it leaves the pending
// list, or this line stops compiling.
export const pendingCommandsAreNotGenerated: [keyof Commands & keyof PendingCommands] extends [never]
  ? true
  : never = true;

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

/**
 * Calls a command only for its effect, when the shell is present; failures are ignored.
 */
export function invokeQuiet<C extends CommandName>(command: C, args: CommandArgs<C>): void {
  if (inShell()) {
    invoke(command, args).catch(() => {});
  }
}

/**
 * Calls a command when the shell is present and writes a failure to the console under
 * `failure` (by default the command's name followed by "failed"). Resolves with the result, or
 * with undefined when nothing was sent or the command failed.
 */
export async function invokeLogged<C extends CommandName>(
  command: C,
  args: CommandArgs<C>,
  failure = `${command} failed`,
): Promise<CommandResult<C> | undefined> {
  if (!inShell()) {
    return undefined;
  }
  try {
    return await invoke(command, args);
  } catch (error) {
    console.error(failure, error);
    return undefined;
  }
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
