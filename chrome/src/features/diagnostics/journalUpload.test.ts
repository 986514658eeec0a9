import { describe, expect, it, vi } from 'vitest';

import { JOURNAL_LOCK, JournalUpload, PEEK_LIMIT, readEntry, type DiagnosticDocument, type JournalUploadDeps } from './journalUpload';

const line = (id: unknown, extra: Record<string, unknown> = {}) => JSON.stringify({ id, ts: 5, kind: 'launch', data: {}, ...extra });
const refused = Object.assign(new Error('nested arrays'), { code: 'invalid-argument' });
const offline = Object.assign(new Error('offline'), { code: 'unavailable' });

/** A fake shell journal and a fake cloud; `fail` says how the write of an id fails. */
function setup(lines: string[], options: { uid?: string | null; fail?: Record<number, Error>; telemetry?: boolean } = {}) {
  const written = new Map<string, DiagnosticDocument>();
  const acks: number[][] = [];
  const peeks: number[] = [];
  const currentUid = vi.fn(async () => (options.uid === undefined ? 'u1' : options.uid));
  const deps: JournalUploadDeps = {
    shell: {
      peek: async (limit) => (peeks.push(limit), lines),
      ack: async (ids) => acks.push(ids),
    },
    cloud: {
      configured: true,
      currentUid,
      write: async (uid, id, document) => {
        const failure = options.fail?.[id];
        if (failure) {
          throw failure;
        }
        written.set(`users/${uid}/browserDiagnostics/${id}`, document);
      },
    },
    telemetryOn: () => options.telemetry ?? true,
    log: () => {},
  };
  return { upload: new JournalUpload(deps), deps, written, acks, peeks, currentUid };
}

describe('the journal upload', () => {
  it.each<[string, Parameters<typeof setup>[1], number[], number[][]]>([
    ['all written, one ack', {}, [1, 2, 3], [[1, 2, 3]]],
    ['partly written: the failed entry waits', { fail: { 2: offline } }, [1, 3], [[1, 3]]],
    ['offline: nothing acknowledged', { fail: { 1: offline, 2: offline, 3: offline } }, [], []],
    ['an entry refused as invalid is acknowledged all the same', { fail: { 2: refused } }, [1, 3], [[1, 2, 3]]],
    ['signed out: the entries wait', { uid: null }, [], []],
  ])('%s', async (_case, options, writtenIds, acks) => {
    const run = setup([line(1), line(2), line(3)], options);
    await run.upload.flush();
    expect([...run.written.keys()]).toEqual(writtenIds.map((id) => `users/u1/browserDiagnostics/${id}`));
    expect(run.acks).toEqual(acks);
    expect(run.peeks).toEqual([PEEK_LIMIT]);
  });

  it('does nothing with telemetry off, and never loads the client for an empty journal', async () => {
    const off = setup([line(1)], { telemetry: false });
    await off.upload.flush();
    expect(off.peeks).toEqual([]);
    const empty = setup(['', 'not json']);
    await empty.upload.flush();
    expect(empty.currentUid).not.toHaveBeenCalled();
    expect(empty.acks).toEqual([]);
  });

  it('runs one flush at a time in a window', async () => {
    const run = setup([]);
    const peeks: (() => void)[] = [];
    run.deps.shell.peek = () => new Promise((resolve) => peeks.push(() => resolve([line(1)])));
    const first = run.upload.flush();
    const second = run.upload.flush();
    expect(peeks).toHaveLength(1);
    peeks[0]!();
    await Promise.all([first, second]);
    expect(run.acks).toEqual([[1]]);
    // Once it ended, the next flush runs.
    const third = run.upload.flush();
    expect(peeks).toHaveLength(2);
    peeks[1]!();
    await third;
    expect(run.acks).toEqual([[1], [1]]);
  });

  it('skips the flush while another window holds the lock', async () => {
    const run = setup([line(1)]);
    const requests: unknown[] = [];
    const locks = {
      request: async (name: string, options: LockOptions, callback: (lock: Lock | null) => unknown) => {
        requests.push([name, options]);
        return callback(null);
      },
    };
    const held = new JournalUpload({ ...run.deps, locks: locks as unknown as LockManager });
    await held.flush();
    expect(requests).toEqual([[JOURNAL_LOCK, { ifAvailable: true }]]);
    expect(run.peeks).toEqual([]);
  });

  it('uploads entries whole: fields normalised, the user added', async () => {
    const run = setup([JSON.stringify({ id: 4, ts: 'late', kind: 9, data: { grid: [[1, 2], 3], deep: { rows: [[4]] } } }), line(5, { data: null })]);
    await run.upload.flush();
    expect(run.written.get('users/u1/browserDiagnostics/4')).toEqual({
      ts: 0,
      kind: 'unknown',
      data: { grid: ['[1,2]', 3], deep: { rows: ['[4]'] } },
      uid: 'u1',
    });
    expect(run.written.get('users/u1/browserDiagnostics/5')).toEqual({ ts: 5, kind: 'launch', data: {}, uid: 'u1' });
  });
});

describe('reading a journal line', () => {
  it.each<[string, string, number | null]>([
    ['no id', JSON.stringify({ kind: 'x' }), null],
    ['a text id', JSON.stringify({ id: '12' }), null],
    ['an id of 2^60', '{"id":1152921504606846976}', null],
    ['a negative id', '{"id":-1}', null],
    ['a fractional id', '{"id":1.5}', null],
    ['an array', '[{"id":1}]', null],
    ['not JSON', '{"id":', null],
    ['the largest safe id', `{"id":${Number.MAX_SAFE_INTEGER}}`, Number.MAX_SAFE_INTEGER],
  ])('%s', (_case, text, id) => {
    expect(readEntry(text)?.id ?? null).toBe(id);
  });

  it('keeps 300 KB of data as it is', () => {
    const text = 'x'.repeat(300 * 1024);
    expect(readEntry(line(7, { data: { text } }))?.data).toEqual({ text });
  });
});
