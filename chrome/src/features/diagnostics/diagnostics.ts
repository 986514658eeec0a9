// Diagnostic events in the shell's journal: the browser window's session start and end, and
// the chrome's own uncaught errors and unhandled rejections, each message at most once a
// minute. Nothing is recorded while the local switch says "off".

import { invokeQuiet } from '../../shell/shell';

export const TELEMETRY_SWITCH_KEY = 'vessaro.telemetry.enabled';
export const MESSAGE_LIMIT = 300;
export const REPEAT_WINDOW_MS = 60_000;

export type DiagnosticKind = 'session_start' | 'session_end' | 'js_error' | 'unhandled_rejection';

/** On unless the switch holds exactly "off"; a storage that cannot be read counts as on. */
export function telemetryOn(storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): boolean {
  try {
    return storage?.getItem(TELEMETRY_SWITCH_KEY) !== 'off';
  } catch {
    return true;
  }
}

export function recordDiagnostic(kind: DiagnosticKind, data: Record<string, unknown> = {}): void {
  if (telemetryOn()) {
    invokeQuiet('telemetry_record', { kind, data });
  }
}

/** The failing script's file name: the text after the last "/" of its path, or of the text. */
export function scriptSource(url: unknown): string {
  if (typeof url !== 'string' || url === '') {
    return '';
  }
  let path = url;
  try {
    path = new URL(url).pathname;
  } catch {
    // Not a URL: the text itself.
  }
  return path.slice(path.lastIndexOf('/') + 1);
}

function cut(text: string): string {
  return text.length > MESSAGE_LIMIT ? text.slice(0, MESSAGE_LIMIT) : text;
}

function whole(value: unknown): number {
  return typeof value === 'number' && Number.isFinite(value) ? value : 0;
}

export interface ErrorReport {
  message: string;
  source: string;
  line: number;
  col: number;
}

export function errorReport(event: Pick<ErrorEvent, 'message' | 'filename' | 'lineno' | 'colno' | 'error'>): ErrorReport {
  const fromError = event.error instanceof Error ? event.error.message : undefined;
  const message = typeof event.message === 'string' && event.message !== '' ? event.message : (fromError ?? '');
  return {
    message: cut(message === '' ? 'error' : message),
    source: scriptSource(event.filename),
    line: whole(event.lineno),
    col: whole(event.colno),
  };
}

export function rejectionMessage(reason: unknown): string {
  if (typeof reason === 'string') {
    return cut(reason);
  }
  if (typeof reason === 'object' && reason !== null) {
    const message = (reason as { message?: unknown }).message;
    if (typeof message === 'string') {
      return cut(message);
    }
  }
  return 'unhandledrejection';
}

/** Lets each message through at most once per `windowMs`. */
export class RepeatGate {
  private readonly seen = new Map<string, number>();

  constructor(
    private readonly now: () => number = Date.now,
    private readonly windowMs = REPEAT_WINDOW_MS,
  ) {}

  pass(message: string): boolean {
    const time = this.now();
    const last = this.seen.get(message);
    if (last !== undefined && time - last < this.windowMs) {
      return false;
    }
    this.seen.set(message, time);
    return true;
  }
}

const installed = new WeakSet<object>();

/**
 * Records the document's uncaught errors and unhandled rejections (each counted apart, the
 * full message as the key). Installed once per document, whatever calls it again.
 */
export function installErrorHooks(
  target: Window = window,
  record: (kind: DiagnosticKind, data: Record<string, unknown>) => void = recordDiagnostic,
  now: () => number = Date.now,
): void {
  if (installed.has(target)) {
    return;
  }
  installed.add(target);
  const errors = new RepeatGate(now);
  const rejections = new RepeatGate(now);
  target.addEventListener('error', (event: ErrorEvent) => {
    const report = errorReport(event);
    if (errors.pass(report.message)) {
      record('js_error', { ...report });
    }
  });
  target.addEventListener('unhandledrejection', (event: PromiseRejectionEvent) => {
    const message = rejectionMessage(event.reason);
    if (rejections.pass(message)) {
      record('unhandled_rejection', { message });
    }
  });
}

let endSession: () => void = () => {};

/**
 * Records "session_end" now (once): the window is closing by its own action, which may not
 * give its page the time to run its unload handlers.
 */
export function endBrowserSession(): void {
  endSession();
}

/** "session_start" now, and "session_end" once when the page is about to go away. */
export function recordBrowserSession(
  target: Window = window,
  record: (kind: DiagnosticKind, data: Record<string, unknown>) => void = recordDiagnostic,
): () => void {
  record('session_start', {});
  let ended = false;
  const end = () => {
    if (!ended) {
      ended = true;
      record('session_end', {});
    }
  };
  endSession = end;
  // The shell closes a chrome web view through the engine's close request, which runs
  // "beforeunload"; a document that is navigated away runs "pagehide".
  target.addEventListener('beforeunload', end);
  target.addEventListener('pagehide', end);
  return () => {
    target.removeEventListener('beforeunload', end);
    target.removeEventListener('pagehide', end);
  };
}
