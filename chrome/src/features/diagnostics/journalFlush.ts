// The window's journal upload over the account client and the shell: a flush after the first
// paint, every minute, on each change of the sign-in once the client is loaded, and one on
// demand (the reset runs one before it signs out).

import { seams } from '../../app/seams';
import { account } from '../../service/account';
import { cloudDocument, withTimeout } from '../../service/cloudDocument';
import { inShell, invoke } from '../../shell/shell';
import { telemetryOn } from './diagnostics';
import { FLUSH_INTERVAL_MS, JournalUpload } from './journalUpload';

let listening = false;

/** Flushes on every change of the sign-in, from the first time the client was needed. */
function listenToSignIns(): void {
  if (listening || !account.configured) {
    return;
  }
  listening = true;
  account
    .onAuthStateChanged((user) => {
      if (user === null) {
        cloudDocument.setUser(null);
      }
      void upload.flush();
    })
    .catch(() => {
      listening = false;
    });
}

const upload = new JournalUpload({
  shell: {
    peek: (limit) => (inShell() ? invoke('telemetry_peek', { limit }) : Promise.resolve([])),
    ack: (ids) => invoke('telemetry_ack', { ids }),
  },
  cloud: {
    configured: account.configured,
    currentUid: async () => {
      const user = await account.currentUser();
      listenToSignIns();
      return user?.uid ?? null;
    },
    write: (uid, id, document) =>
      withTimeout(
        (async () => {
          const [lite, db] = await Promise.all([import('firebase/firestore/lite'), account.firestore()]);
          await lite.setDoc(lite.doc(db, 'users', uid, 'browserDiagnostics', String(id)), document);
        })(),
      ),
  },
  telemetryOn: () => telemetryOn(),
  locks: typeof navigator !== 'undefined' && navigator.locks ? navigator.locks : undefined,
});

/** One flush of the journal (single flight). */
export function flushJournal(): Promise<void> {
  return upload.flush();
}

/** Starts the window's flushes; returns the function that stops them. */
export function startJournalUpload(): () => void {
  let timeout: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => {
    timeout = setTimeout(() => void upload.flush(), 0);
  });
  const interval = setInterval(() => void upload.flush(), FLUSH_INTERVAL_MS);
  // A sign-in in this window loaded the client: from now on sign-ins and sign-outs flush.
  const unregister = seams.loadCloudState.register(() => listenToSignIns());
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timeout);
    clearInterval(interval);
    unregister();
  };
}
