// The one module of the chrome that talks to the native shell: commands, events, and the
// window, updater and process services. Everything else imports from here, and everything
// here is safe to call without the shell (in an ordinary browser during development), where
// commands reject and events never arrive.

import { nativeBridge } from './bridge';
import type { Commands } from './commands';
import type { GeneratedEvents, GeneratedServices } from './messages.generated';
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

/** Every event the shell sends to chrome web views, with its payload as the tables declare it. */
export type ShellEvents = GeneratedEvents;
export type ShellEventName = keyof ShellEvents;

/**
 * Listens to a shell event; returns the function that stops listening. The payload's type is
 * what the native tables declare, not a check: payloads that pages influence still go through
 * the readers that validate them.
 */
export function listen<E extends ShellEventName>(event: E, callback: (payload: ShellEvents[E]) => void): () => void {
  return listenToBridge(event, (payload) => callback(payload as ShellEvents[E]));
}

/**
 * Listens to an event a tool panel sends to its window through `tool_emit`: a name the panel
 * chooses, outside the shell's tables, with whatever payload the panel gave. Declared events
 * are listened to with `listen`.
 */
export function listenToolEvent<N extends string>(
  event: N & (N extends ShellEventName ? never : unknown),
  callback: (payload: unknown) => void,
): () => void {
  return listenToBridge(event, callback);
}

function listenToBridge(event: string, callback: (payload: unknown) => void): () => void {
  const bridge = nativeBridge();
  if (!bridge) {
    return () => {};
  }
  return bridge.listen(event, (e) => callback(e.payload));
}

/** The shell's own services, with their arguments and results. */
export type ShellServices = GeneratedServices;
export type ServiceName = keyof ShellServices;
type ServiceArgs<S extends ServiceName> = ShellServices[S]['args'];
type ServiceResult<S extends ServiceName> = ShellServices[S]['result'];

function service<S extends ServiceName>(
  name: S,
  ...[args]: {} extends ServiceArgs<S> ? [args?: ServiceArgs<S>] : [args: ServiceArgs<S>]
): Promise<ServiceResult<S>> {
  const bridge = nativeBridge();
  if (!bridge) {
    return Promise.reject(new NoShellError());
  }
  return bridge.shell(name, args as Record<string, unknown> | undefined) as Promise<ServiceResult<S>>;
}

export const currentWindow = {
  setTitle: (title: string) => service('window.set_title', { title }),
  close: () => service('window.close'),
  minimize: () => service('window.minimize'),
};

export const desktop = {
  /** The name of the desktop's default handler for a URL scheme, or null when it has none. */
  defaultHandler: (scheme: string) => service('app.default_handler', { scheme }),
  /** Puts text on the clipboard, where it stays after the web view that asked is gone. */
  copyText: (text: string) => service('app.copy_text', { text }),
};

export const updater = {
  /** The available update, or null when there is none. */
  check: () => service('updater.check'),
  downloadAndInstall: () => service('updater.download_and_install'),
};

export const processControl = {
  exit: () => service('process.exit'),
  relaunch: () => service('process.relaunch'),
};
