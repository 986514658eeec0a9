import { describe, expect, it, vi } from 'vitest';

import { ACCOUNT_APP_NAME, CALLABLE_TIMEOUT_MS, createAccountClient, type FirebaseModules } from './account';
import type { AccountConfig } from './config';

const members: AccountConfig = {
  account: {
    apiKey: 'demo-vessaro-local-stand-in-key-0000000',
    authDomain: '127.0.0.1',
    projectId: 'demo-vessaro',
    storageBucket: 'demo-vessaro.appspot.com',
    messagingSenderId: '000000000000',
    appId: '1:000000000000:web:0000000000000000',
  },
  googleClientId: 'client.apps.googleusercontent.com',
  googleAuthEndpoint: 'http://127.0.0.2:9000/o/oauth2/v2/auth',
  googleTokenEndpoint: 'http://127.0.0.2:9000/token',
  emulatorOrigin: 'http://127.0.0.1:9000',
};

/** A stand-in of the web client that records what the chrome asks of it. */
function fakeModules(calls: unknown[][], options: { failAuthOnce?: boolean } = {}, firestoreSettings: unknown[] = []) {
  let failAuth = options.failAuthOnce ?? false;
  const user = { uid: 'u1', email: 'ada@example.test', displayName: 'Ada', getIdToken: async () => 'id-token' };
  const auth = { currentUser: user, authStateReady: async () => {} };
  const modules = {
    app: {
      getApps: () => [],
      setLogLevel: (level: string) => calls.push(['setLogLevel', level]),
      initializeApp: (options: unknown, name: string) => (calls.push(['initializeApp', options, name]), { name }),
    },
    auth: {
      indexedDBLocalPersistence: 'indexedDB',
      browserLocalPersistence: 'local',
      initializeAuth: (_app: unknown, deps: unknown) => {
        calls.push(['initializeAuth', deps]);
        if (failAuth) {
          failAuth = false;
          throw new Error('storage refused');
        }
        return auth;
      },
      connectAuthEmulator: (_auth: unknown, url: string, options: unknown) => calls.push(['connectAuthEmulator', url, options]),
      signInWithCustomToken: async () => ({ user }),
    },
    firestore: {
      initializeFirestore: (_app: unknown, settings: unknown) => (firestoreSettings.push(settings), 'db'),
      getFirestore: () => 'db',
      connectFirestoreEmulator: (_db: unknown, host: string, port: number) => calls.push(['connectFirestoreEmulator', host, port]),
    },
    functions: {
      getFunctions: (_app: unknown, region: string) => (calls.push(['getFunctions', region]), 'functions'),
      connectFunctionsEmulator: (_f: unknown, host: string, port: number) => calls.push(['connectFunctionsEmulator', host, port]),
      httpsCallable: (_f: unknown, name: string, options: unknown) => async (data: unknown) => {
        calls.push(['callable', name, data, options]);
        return { data: name === 'createAuthHandoffToken' ? { token: 'handoff' } : { primaryEmail: null } };
      },
    },
  };
  return modules as unknown as FirebaseModules;
}

describe('the account client', () => {
  it('starts the web client once, on first need, under its own name, with shared storage and the emulators', async () => {
    const calls: unknown[][] = [];
    const load = vi.fn(async () => fakeModules(calls));
    const client = createAccountClient(members, load);
    expect(load).not.toHaveBeenCalled();

    expect(await client.signInWithCustomToken('session')).toBe('u1');
    expect(await client.createHandoffToken()).toBe('handoff');
    expect(await client.findLoginEmail('ada.personal@example.test')).toBeNull();
    expect(load).toHaveBeenCalledOnce();
    expect(calls).toEqual([
      ['setLogLevel', 'silent'],
      ['initializeApp', members.account, ACCOUNT_APP_NAME],
      ['initializeAuth', { persistence: ['indexedDB', 'local'] }],
      ['connectAuthEmulator', 'http://127.0.0.1:9000', { disableWarnings: true }],
      ['connectFirestoreEmulator', '127.0.0.1', 9000],
      ['getFunctions', 'us-central1'],
      ['connectFunctionsEmulator', '127.0.0.1', 9000],
      ['callable', 'createAuthHandoffToken', {}, { timeout: CALLABLE_TIMEOUT_MS }],
      ['callable', 'findLoginEmail', { value: 'ada.personal@example.test' }, { timeout: CALLABLE_TIMEOUT_MS }],
    ]);
  });

  it('makes its Firestore leave out absent members instead of failing a write', async () => {
    const settings: unknown[] = [];
    const client = createAccountClient(members, async () => fakeModules([], {}, settings));
    expect(await client.firestore()).toBe('db');
    expect(settings).toEqual([{ ignoreUndefinedProperties: true }]);
  });

  it('connects to no emulator for the real service', async () => {
    const calls: unknown[][] = [];
    const client = createAccountClient({ ...members, emulatorOrigin: '' }, async () => fakeModules(calls));
    await client.signInWithCustomToken('session');
    expect(calls.map(([name]) => name)).toEqual(['setLogLevel', 'initializeApp', 'initializeAuth', 'getFunctions']);
  });

  it('is unavailable without an API key or a project id, and never loads the web client then', async () => {
    const load = vi.fn(async () => fakeModules([]));
    for (const account of [{ ...members.account, apiKey: '' }, { ...members.account, projectId: '' }]) {
      const client = createAccountClient({ ...members, account }, load);
      expect(client.configured).toBe(false);
      await expect(client.signInWithEmail('a@b.test', 'pw')).rejects.toMatchObject({ code: 'account/unavailable' });
      expect(await client.currentUser()).toBeNull();
    }
    expect(load).not.toHaveBeenCalled();
  });

  it('counts a failed start as unavailable and starts again on the next need, keeping what was made', async () => {
    const calls: unknown[][] = [];
    const modules = fakeModules(calls, { failAuthOnce: true });
    const client = createAccountClient(members, async () => modules);
    await expect(client.signInWithCustomToken('session')).rejects.toMatchObject({ code: 'account/unavailable' });
    expect(await client.currentUser()).toEqual({ uid: 'u1', email: 'ada@example.test', displayName: 'Ada' });
    expect(calls.filter(([name]) => name === 'initializeApp')).toHaveLength(1);
    expect(calls.filter(([name]) => name === 'initializeAuth')).toHaveLength(2);
  });
});
