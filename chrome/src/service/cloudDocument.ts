// The user's browser state in the account service: one Cloud Firestore document,
// users/{uid}/browserSession/state, with the fields `session` (the last window session or
// null), `saved` (the saved pages) and `updatedAt`. Every write sets only the top-level fields
// it names (`mergeFields`): a plain merge would deep-merge the `session` map and keep members
// of an older or foreign session inside the new one.
//
// The lite client has no time-out of its own: every call gets one. Per field one write is in
// flight at a time; a newer value replaces one still waiting; the latest failed write is tried
// again each minute until it succeeds or a newer value replaces it.

import type { Firestore } from 'firebase/firestore/lite';

import { account } from './account';

export const CLOUD_TIMEOUT_MS = 20_000;
export const CLOUD_RETRY_MS = 60_000;

export type FirestoreLite = typeof import('firebase/firestore/lite');

/** The cloud call did not settle in time. */
export class CloudTimeoutError extends Error {
  readonly code = 'cloud/timeout';
  constructor() {
    super('The account service did not answer in time.');
  }
}

/** Settles as `work` does, or rejects with a time-out after `ms`. */
export function withTimeout<T>(work: Promise<T>, ms: number = CLOUD_TIMEOUT_MS): Promise<T> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const limit = new Promise<never>((_resolve, reject) => {
    timer = setTimeout(() => reject(new CloudTimeoutError()), ms);
  });
  return Promise.race([work, limit]).finally(() => clearTimeout(timer));
}

export interface CloudDeps {
  /** The Firestore instance of the account client (made with `ignoreUndefinedProperties`). */
  firestore: () => Promise<Firestore>;
  /** The lite client's functions. */
  lite: () => Promise<FirestoreLite>;
  now?: () => number;
  timeoutMs?: number;
  retryMs?: number;
}

export type CloudField = 'session' | 'saved';

/** One field's writes: one in flight, the newest waiting, the latest failure retried. */
class FieldWriter {
  private inFlight: Promise<void> | null = null;
  private waiting: { value: unknown } | null = null;
  private failed: { value: unknown } | null = null;
  private retryTimer: ReturnType<typeof setTimeout> | null = null;
  /** Counts `drop`s: a write that fails after one is not retried. */
  private epoch = 0;

  constructor(
    private readonly send: (value: unknown) => Promise<void>,
    private readonly retryMs: number,
  ) {}

  push(value: unknown): void {
    this.dropFailure();
    if (this.inFlight) {
      this.waiting = { value };
      return;
    }
    this.run(value);
  }

  /** Forgets the waiting and the failed value; resolves once the write in flight settled. */
  async drop(): Promise<void> {
    this.epoch += 1;
    this.waiting = null;
    this.dropFailure();
    await this.inFlight;
  }

  private dropFailure(): void {
    this.failed = null;
    if (this.retryTimer !== null) {
      clearTimeout(this.retryTimer);
      this.retryTimer = null;
    }
  }

  private run(value: unknown): void {
    const epoch = this.epoch;
    this.inFlight = this.send(value).then(
      () => {},
      () => {
        if (!this.waiting && epoch === this.epoch) {
          this.failed = { value };
          this.retryTimer = setTimeout(() => {
            this.retryTimer = null;
            const failed = this.failed;
            if (failed && !this.inFlight) {
              this.push(failed.value);
            }
          }, this.retryMs);
        }
      },
    );
    void this.inFlight.then(() => {
      this.inFlight = null;
      const next = this.waiting;
      this.waiting = null;
      if (next) {
        this.run(next.value);
      }
    });
  }
}

export interface CloudData {
  session: unknown;
  saved: unknown;
}

export class CloudDocument {
  private readonly now: () => number;
  private readonly timeoutMs: number;
  private readonly writers: Record<CloudField, FieldWriter>;
  private uid: string | null = null;

  constructor(private readonly deps: CloudDeps) {
    this.now = deps.now ?? Date.now;
    this.timeoutMs = deps.timeoutMs ?? CLOUD_TIMEOUT_MS;
    const retryMs = deps.retryMs ?? CLOUD_RETRY_MS;
    this.writers = {
      session: new FieldWriter((value) => this.setFields({ session: value }), retryMs),
      saved: new FieldWriter((value) => this.setFields({ saved: value }), retryMs),
    };
  }

  /** The signed-in user whose document the writes go to; null stops them. */
  get user(): string | null {
    return this.uid;
  }

  setUser(uid: string | null): void {
    this.uid = uid === '' ? null : uid;
  }

  private async reference(uid: string) {
    const [lite, db] = await Promise.all([this.deps.lite(), this.deps.firestore()]);
    return { lite, ref: lite.doc(db, 'users', uid, 'browserSession', 'state') };
  }

  /** Sets the named top-level fields and `updatedAt`, nothing else. */
  private async setFields(fields: Record<string, unknown>): Promise<void> {
    const uid = this.uid;
    if (uid === null) {
      return;
    }
    const work = (async () => {
      const { lite, ref } = await this.reference(uid);
      const data = { ...fields, updatedAt: this.now() };
      await lite.setDoc(ref, data, { mergeFields: Object.keys(data) });
    })();
    await withTimeout(work, this.timeoutMs);
  }

  /** The document's `session` and `saved` as stored (unchecked), or null when it is missing. */
  async read(uid: string): Promise<CloudData | null> {
    const work = (async () => {
      const { lite, ref } = await this.reference(uid);
      const snapshot = await lite.getDoc(ref);
      if (!snapshot.exists()) {
        return null;
      }
      const data = snapshot.data() as Record<string, unknown> | undefined;
      return { session: data?.session ?? null, saved: data?.saved ?? null };
    })();
    return withTimeout(work, this.timeoutMs);
  }

  /** Writes the session (with the window's debounced local save); nothing while signed out. */
  writeSession(session: unknown): void {
    if (this.uid !== null) {
      this.writers.session.push(session);
    }
  }

  /** Writes the saved pages (with each change of the list); nothing while signed out. */
  writeSaved(saved: unknown): void {
    if (this.uid !== null) {
      this.writers.saved.push(saved);
    }
  }

  /**
   * Empties the document (session null, no saved pages) after the writes in flight settled,
   * dropping those still waiting or failed; from then on nothing is written until a user is
   * set again.
   */
  async clear(): Promise<void> {
    if (this.uid === null) {
      return;
    }
    await Promise.all([this.writers.session.drop(), this.writers.saved.drop()]);
    try {
      await this.setFields({ session: null, saved: [] });
    } finally {
      this.uid = null;
    }
  }
}

/** The window's cloud document, over the account client (loaded on first need only). */
export const cloudDocument = new CloudDocument({
  firestore: () => account.firestore(),
  lite: () => import('firebase/firestore/lite'),
});
