// The journal's upload into the signed-in user's area of the account service: each entry the
// shell's journal holds becomes users/{uid}/browserDiagnostics/{id}, and what was written is
// acknowledged so the journal lets it go. One flush runs at a time in a window, and through a
// Web Lock at a time across windows where the engine has them. Nothing loads the account
// client unless the service is configured and the journal holds entries.

export const JOURNAL_LOCK = 'vessaro-journal-flush';
export const FLUSH_INTERVAL_MS = 60_000;
export const PEEK_LIMIT = 50;

export interface DiagnosticDocument {
  ts: number;
  kind: string;
  data: unknown;
  uid: string;
}

export interface JournalEntry {
  id: number;
  ts: number;
  kind: string;
  data: unknown;
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

/** Firestore refuses arrays inside arrays: those are kept as their JSON text. */
export function firestoreValue(value: unknown, inArray = false): unknown {
  if (Array.isArray(value)) {
    return inArray ? JSON.stringify(value) : value.map((element) => firestoreValue(element, true));
  }
  if (isRecord(value)) {
    return Object.fromEntries(Object.entries(value).map(([key, member]) => [key, firestoreValue(member, false)]));
  }
  return value;
}

/** A journal line as an entry: a JSON object whose `id` is a safe, non-negative integer. */
export function readEntry(text: string): JournalEntry | null {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return null;
  }
  if (!isRecord(value) || typeof value.id !== 'number' || !Number.isSafeInteger(value.id) || value.id < 0) {
    return null;
  }
  return {
    id: value.id,
    ts: typeof value.ts === 'number' && Number.isFinite(value.ts) ? value.ts : 0,
    kind: typeof value.kind === 'string' ? value.kind : 'unknown',
    data: value.data === undefined || value.data === null ? {} : firestoreValue(value.data),
  };
}

export interface JournalShell {
  peek: (limit: number) => Promise<string[]>;
  ack: (ids: number[]) => Promise<unknown>;
}

export interface JournalCloud {
  /** Whether the account service is configured (checked before anything loads). */
  configured: boolean;
  /** The signed-in user's id, or null. */
  currentUid: () => Promise<string | null>;
  /** Writes users/{uid}/browserDiagnostics/{id}. */
  write: (uid: string, id: number, document: DiagnosticDocument) => Promise<void>;
}

export interface JournalUploadDeps {
  shell: JournalShell;
  cloud: JournalCloud;
  telemetryOn: () => boolean;
  /** The engine's Web Locks, when it has them. */
  locks?: Pick<LockManager, 'request'>;
  log?: (message: string) => void;
}

function refusedAsInvalid(error: unknown): boolean {
  return typeof error === 'object' && error !== null && (error as { code?: unknown }).code === 'invalid-argument';
}

export class JournalUpload {
  private running: Promise<void> | null = null;
  private readonly log: (message: string) => void;

  constructor(private readonly deps: JournalUploadDeps) {
    this.log = deps.log ?? ((message) => console.warn(message));
  }

  /** One flush; does nothing while one runs in this window (or, with locks, in another). */
  flush(): Promise<void> {
    if (!this.deps.telemetryOn() || !this.deps.cloud.configured || this.running) {
      return this.running ?? Promise.resolve();
    }
    const locks = this.deps.locks;
    const work = locks
      ? locks.request(JOURNAL_LOCK, { ifAvailable: true }, (lock) => (lock ? this.upload() : undefined)).then(() => {})
      : this.upload();
    const running = work.catch(() => {}).finally(() => {
      this.running = null;
    });
    this.running = running;
    return running;
  }

  private async upload(): Promise<void> {
    const { shell, cloud } = this.deps;
    const texts = await shell.peek(PEEK_LIMIT).catch(() => [] as string[]);
    const entries = (Array.isArray(texts) ? texts : [])
      .map((text) => (typeof text === 'string' ? readEntry(text) : null))
      .filter((entry): entry is JournalEntry => entry !== null);
    if (entries.length === 0) {
      return;
    }
    const uid = await cloud.currentUid().catch(() => null);
    if (uid === null || uid === '') {
      // Signed out: the entries wait in the journal for a user.
      return;
    }
    const outcomes = await Promise.all(
      entries.map(async ({ id, ts, kind, data }) => {
        try {
          await cloud.write(uid, id, { ts, kind, data, uid });
          return id;
        } catch (error) {
          if (refusedAsInvalid(error)) {
            this.log(`journal entry ${id} was refused as invalid and is dropped`);
            return id;
          }
          return null;
        }
      }),
    );
    const ids = outcomes.filter((id): id is number => id !== null);
    if (ids.length > 0) {
      await shell.ack(ids).catch(() => {});
    }
  }
}
