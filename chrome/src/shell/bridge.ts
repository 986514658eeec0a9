// The native bridge as the shell installs it in chrome web views (and only there).

export interface ShellEvent<T = unknown> {
  event: string;
  payload: T;
}

export interface NativeBridge {
  readonly label: string;
  invoke(name: string, args?: Record<string, unknown>): Promise<unknown>;
  shell(name: string, args?: Record<string, unknown>): Promise<unknown>;
  listen(name: string, callback: (event: ShellEvent) => void): () => void;
}

declare global {
  interface Window {
    __VESSARO_SHELL__?: NativeBridge;
  }
}

export function nativeBridge(): NativeBridge | undefined {
  return typeof window === 'undefined' ? undefined : window.__VESSARO_SHELL__;
}
