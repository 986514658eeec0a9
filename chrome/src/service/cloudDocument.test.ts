import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { CLOUD_RETRY_MS, CLOUD_TIMEOUT_MS, CloudDocument, type FirestoreLite } from './cloudDocument';

interface Call {
  path: string;
  data: Record<string, unknown>;
  options: unknown;
}

/** A stand-in of the lite client: setDoc answers as the test tells it, in order. */
function fakeCloud(stored: Record<string, unknown> | null = null) {
  const calls: Call[] = [];
  const answers: { resolve: () => void; reject: (error: unknown) => void }[] = [];
  let autoAnswer = true;
  const lite = {
    doc: (_db: unknown, ...segments: string[]) => segments.join('/'),
    setDoc: (path: string, data: Record<string, unknown>, options: unknown) => {
      calls.push({ path, data, options });
      return autoAnswer ? Promise.resolve() : new Promise<void>((resolve, reject) => answers.push({ resolve, reject }));
    },
    getDoc: async (path: string) => ({ exists: () => stored !== null, data: () => stored, path }),
  };
  const cloud = new CloudDocument({
    firestore: async () => ({}) as never,
    lite: async () => lite as unknown as FirestoreLite,
    now: () => 77,
  });
  return {
    cloud,
    calls,
    answers,
    holdAnswers: () => {
      autoAnswer = false;
    },
  };
}

describe('the cloud document', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('writes nothing while no user is set, and names every written field in mergeFields', async () => {
    const { cloud, calls } = fakeCloud();
    cloud.writeSession({ tabs: [] });
    await vi.runAllTimersAsync();
    expect(calls).toEqual([]);

    cloud.setUser('u1');
    cloud.writeSession({ tabs: [] });
    cloud.writeSaved([{ url: 'https://a/' }]);
    await vi.advanceTimersByTimeAsync(0);
    await cloud.clear();
    expect(calls).toEqual([
      { path: 'users/u1/browserSession/state', data: { session: { tabs: [] }, updatedAt: 77 }, options: { mergeFields: ['session', 'updatedAt'] } },
      { path: 'users/u1/browserSession/state', data: { saved: [{ url: 'https://a/' }], updatedAt: 77 }, options: { mergeFields: ['saved', 'updatedAt'] } },
      {
        path: 'users/u1/browserSession/state',
        data: { session: null, saved: [], updatedAt: 77 },
        options: { mergeFields: ['session', 'saved', 'updatedAt'] },
      },
    ]);
    // The clear ends the user's writes.
    cloud.writeSaved([]);
    await vi.advanceTimersByTimeAsync(0);
    expect(calls).toHaveLength(3);
  });

  it('keeps one write per field in flight, the newest value replacing a waiting one', async () => {
    const { cloud, calls, answers, holdAnswers } = fakeCloud();
    holdAnswers();
    cloud.setUser('u1');
    for (const value of ['s1', 's2', 's3']) {
      cloud.writeSession(value);
    }
    cloud.writeSaved(['p1']);
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.map((call) => call.data.session ?? call.data.saved)).toEqual(['s1', ['p1']]);
    answers[0]!.resolve();
    await vi.advanceTimersByTimeAsync(0);
    expect(calls.map((call) => call.data.session ?? call.data.saved)).toEqual(['s1', ['p1'], 's3']);
  });

  it('retries the latest failed write each minute until it succeeds or is replaced', async () => {
    const { cloud, calls, answers, holdAnswers } = fakeCloud();
    holdAnswers();
    cloud.setUser('u1');
    cloud.writeSaved(['a']);
    await vi.advanceTimersByTimeAsync(0);
    answers[0]!.reject(new Error('offline'));
    await vi.advanceTimersByTimeAsync(CLOUD_RETRY_MS - 1);
    expect(calls).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(calls).toHaveLength(2);
    answers[1]!.reject(new Error('offline'));
    await vi.advanceTimersByTimeAsync(10);
    cloud.writeSaved(['b']);
    await vi.advanceTimersByTimeAsync(0);
    answers[2]!.resolve();
    await vi.advanceTimersByTimeAsync(CLOUD_RETRY_MS * 3);
    expect(calls.map((call) => call.data.saved)).toEqual([['a'], ['a'], ['b']]);
  });

  it('gives every call a time-out: a write that never answers is retried, a read fails', async () => {
    const { cloud, calls, holdAnswers } = fakeCloud();
    holdAnswers();
    cloud.setUser('u1');
    cloud.writeSession('s');
    await vi.advanceTimersByTimeAsync(CLOUD_TIMEOUT_MS + CLOUD_RETRY_MS);
    expect(calls).toHaveLength(2);

    const hanging = new CloudDocument({
      firestore: () => new Promise(() => {}),
      lite: async () => ({}) as FirestoreLite,
    });
    const read = hanging.read('u1');
    const outcome = expect(read).rejects.toMatchObject({ code: 'cloud/timeout' });
    await vi.advanceTimersByTimeAsync(CLOUD_TIMEOUT_MS);
    await outcome;
  });

  it('does not retry after a clear what failed before it', async () => {
    const { cloud, calls, answers, holdAnswers } = fakeCloud();
    holdAnswers();
    cloud.setUser('u1');
    cloud.writeSession('old');
    await vi.advanceTimersByTimeAsync(0);
    const cleared = cloud.clear();
    answers[0]!.reject(new Error('offline'));
    await vi.advanceTimersByTimeAsync(0);
    answers[1]!.resolve();
    await cleared;
    cloud.setUser('u2');
    await vi.advanceTimersByTimeAsync(CLOUD_RETRY_MS * 2);
    expect(calls.map((call) => [call.path, call.data.session])).toEqual([
      ['users/u1/browserSession/state', 'old'],
      ['users/u1/browserSession/state', null],
    ]);
  });

  it('reads the session and the saved pages as stored, a missing document as null', async () => {
    expect(await fakeCloud(null).cloud.read('u1')).toBeNull();
    expect(await fakeCloud({ session: 'x', updatedAt: 3 }).cloud.read('u1')).toEqual({ session: 'x', saved: null });
  });
});
