// The client of the account service (Firebase Authentication, Cloud Firestore and the service's
// callable functions), in the chrome. Its web client is loaded on first need only, so a
// window's first paint does not wait for it. An initialisation that fails leaves the service
// unavailable for that need and is tried again on the next one. Nothing here writes tokens,
// passwords or callback addresses anywhere.

import type { FirebaseApp } from 'firebase/app';
import type { Auth, User } from 'firebase/auth';
import type { Firestore } from 'firebase/firestore/lite';
import type { Functions } from 'firebase/functions';

import { accountServiceAvailable, serviceConfig, type AccountConfig } from './config';

export const ACCOUNT_APP_NAME = 'vessaro-browser-shell';
export const CALLABLE_TIMEOUT_MS = 15_000;
const FUNCTIONS_REGION = 'us-central1';

export interface AccountUser {
  uid: string;
  email: string | null;
  displayName: string | null;
}

/** A failure of the account service: its code (such as "auth/wrong-password"), if any. */
export interface AccountFailure {
  code?: unknown;
  message?: unknown;
}

/** The account service cannot be used: not configured, or its client did not start. */
export class AccountUnavailableError extends Error {
  readonly code = 'account/unavailable';
  constructor() {
    super('Sign-in is unavailable in this build.');
  }
}

export interface AccountClient {
  /** Whether the configuration names an account service. */
  readonly configured: boolean;
  /** Signs in with a custom token (the service's session token); the user id. */
  signInWithCustomToken: (token: string) => Promise<string>;
  /** Signs in with email and password: the user id and the user's ID token (null when that failed). */
  signInWithEmail: (email: string, password: string) => Promise<{ uid: string; idToken: string | null }>;
  /** Signs in with a Google credential made of an ID token and an access token; the user id. */
  signInWithGoogle: (idToken: string, accessToken: string | null) => Promise<string>;
  sendPasswordReset: (email: string) => Promise<void>;
  signOut: () => Promise<void>;
  /** Listens to sign-ins and sign-outs; resolves with the function that stops listening. */
  onAuthStateChanged: (listener: (user: AccountUser | null) => void) => Promise<() => void>;
  /** The signed-in user once the stored sign-in is read, or null (also when unavailable). */
  currentUser: () => Promise<AccountUser | null>;
  /** The callable "createAuthHandoffToken": a token that signs the service's pages in. */
  createHandoffToken: () => Promise<string | null>;
  /** The callable "findLoginEmail": the primary email of the account a typed email belongs to. */
  findLoginEmail: (value: string) => Promise<string | null>;
  /** The Firestore instance, for the browser state kept under users/{uid}. */
  firestore: () => Promise<Firestore>;
}

/** The parts of the web client the chrome uses, loaded together. */
export interface FirebaseModules {
  app: typeof import('firebase/app');
  auth: typeof import('firebase/auth');
  firestore: typeof import('firebase/firestore/lite');
  functions: typeof import('firebase/functions');
}

export async function loadFirebase(): Promise<FirebaseModules> {
  const [app, auth, firestore, functions] = await Promise.all([
    import('firebase/app'),
    import('firebase/auth'),
    import('firebase/firestore/lite'),
    import('firebase/functions'),
  ]);
  return { app, auth, firestore, functions };
}

interface Services {
  modules: FirebaseModules;
  auth: Auth;
  db: Firestore;
  functions: Functions;
}

function emulatorHost(origin: string): { host: string; port: number } {
  const url = new URL(origin);
  const port = url.port !== '' ? Number(url.port) : url.protocol === 'https:' ? 443 : 80;
  return { host: url.hostname, port };
}

function userOf(user: User | null): AccountUser | null {
  return user ? { uid: user.uid, email: user.email, displayName: user.displayName } : null;
}

/** A text member of a callable's result data, or null. */
function resultText(data: unknown, key: string): string | null {
  const value = typeof data === 'object' && data !== null ? (data as Record<string, unknown>)[key] : undefined;
  return typeof value === 'string' && value !== '' ? value : null;
}

export function createAccountClient(config: AccountConfig, load: () => Promise<FirebaseModules> = loadFirebase): AccountClient {
  const configured = accountServiceAvailable(config);
  // Each instance is made once; a step that failed is tried again on the next need.
  let app: FirebaseApp | null = null;
  let auth: Auth | null = null;
  let db: Firestore | null = null;
  let functions: Functions | null = null;
  let starting: Promise<Services> | null = null;

  const start = async (): Promise<Services> => {
    const modules = await load();
    // The web client's own log could name what it was handed; it stays silent.
    modules.app.setLogLevel('silent');
    const emulator = config.emulatorOrigin === '' ? null : emulatorHost(config.emulatorOrigin);
    if (!app) {
      app = modules.app.getApps().find((candidate) => candidate.name === ACCOUNT_APP_NAME) ?? modules.app.initializeApp({ ...config.account }, ACCOUNT_APP_NAME);
    }
    if (!auth) {
      // Every window of the program shares one sign-in, kept in the chrome's own storage.
      const made = modules.auth.initializeAuth(app, {
        persistence: [modules.auth.indexedDBLocalPersistence, modules.auth.browserLocalPersistence],
      });
      if (emulator) {
        modules.auth.connectAuthEmulator(made, config.emulatorOrigin, { disableWarnings: true });
      }
      auth = made;
    }
    if (!db) {
      // Absent optional members (a page without a favicon) are left out rather than failing
      // the write. A Firestore another client of this app made already is taken as it is.
      let made: Firestore;
      try {
        made = modules.firestore.initializeFirestore(app, { ignoreUndefinedProperties: true });
      } catch {
        made = modules.firestore.getFirestore(app);
      }
      if (emulator) {
        modules.firestore.connectFirestoreEmulator(made, emulator.host, emulator.port);
      }
      db = made;
    }
    if (!functions) {
      const made = modules.functions.getFunctions(app, FUNCTIONS_REGION);
      if (emulator) {
        modules.functions.connectFunctionsEmulator(made, emulator.host, emulator.port);
      }
      functions = made;
    }
    return { modules, auth, db, functions };
  };

  const services = (): Promise<Services> => {
    if (!configured) {
      return Promise.reject(new AccountUnavailableError());
    }
    if (!starting) {
      starting = start().catch(() => {
        starting = null;
        throw new AccountUnavailableError();
      });
    }
    return starting;
  };

  const callable = async (name: string, data: unknown): Promise<unknown> => {
    const { modules, functions: instance } = await services();
    const call = modules.functions.httpsCallable(instance, name, { timeout: CALLABLE_TIMEOUT_MS });
    return (await call(data)).data;
  };

  return {
    configured,
    signInWithCustomToken: async (token) => {
      const { modules, auth: instance } = await services();
      return (await modules.auth.signInWithCustomToken(instance, token)).user.uid;
    },
    signInWithEmail: async (email, password) => {
      const { modules, auth: instance } = await services();
      const { user } = await modules.auth.signInWithEmailAndPassword(instance, email, password);
      const idToken = await user.getIdToken().catch(() => null);
      return { uid: user.uid, idToken };
    },
    signInWithGoogle: async (idToken, accessToken) => {
      const { modules, auth: instance } = await services();
      const credential = modules.auth.GoogleAuthProvider.credential(idToken, accessToken);
      return (await modules.auth.signInWithCredential(instance, credential)).user.uid;
    },
    sendPasswordReset: async (email) => {
      const { modules, auth: instance } = await services();
      await modules.auth.sendPasswordResetEmail(instance, email);
    },
    signOut: async () => {
      const { modules, auth: instance } = await services();
      await modules.auth.signOut(instance);
    },
    onAuthStateChanged: async (listener) => {
      const { modules, auth: instance } = await services();
      return modules.auth.onAuthStateChanged(instance, (user) => listener(userOf(user)));
    },
    currentUser: async () => {
      try {
        const { auth: instance } = await services();
        await instance.authStateReady();
        return userOf(instance.currentUser);
      } catch {
        return null;
      }
    },
    createHandoffToken: async () => resultText(await callable('createAuthHandoffToken', {}), 'token'),
    findLoginEmail: async (value) => resultText(await callable('findLoginEmail', { value }), 'primaryEmail'),
    firestore: async () => (await services()).db,
  };
}

/** The window's client, over the configuration the chrome started with. */
export const account: AccountClient = createAccountClient(serviceConfig);
