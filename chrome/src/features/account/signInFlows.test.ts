import { describe, expect, it, vi } from 'vitest';

import type { AccountConfig } from '../../service/config';
import { MESSAGES, sendPasswordReset, signInWithEmail, signInWithGoogle, type GoogleDeps } from './signInFlows';

const failure = (code?: string) => Object.assign(new Error('Firebase: failed'), code === undefined ? {} : { code });

/** A client whose sign-in answers from a table of emails. */
function emailClient(answers: Record<string, string | undefined>, primary: string | null | Error = null) {
  return {
    configured: true,
    signInWithEmail: vi.fn(async (email: string) => {
      if (!(email in answers)) {
        throw failure('auth/user-not-found');
      }
      const code = answers[email];
      if (code !== undefined) {
        throw failure(code);
      }
      return { uid: `uid-${email}`, idToken: 'id' };
    }),
    findLoginEmail: vi.fn(async () => {
      if (primary instanceof Error) {
        throw primary;
      }
      return primary;
    }),
  };
}

describe('email and password', () => {
  it.each([
    ['auth/invalid-email', MESSAGES.invalidEmail],
    ['auth/user-disabled', MESSAGES.disabled],
    ['auth/user-not-found', MESSAGES.mismatch],
    ['auth/wrong-password', MESSAGES.mismatch],
    ['auth/invalid-credential', MESSAGES.mismatch],
    ['auth/too-many-requests', MESSAGES.tooMany],
    ['auth/network-request-failed', MESSAGES.network],
    ['auth/internal-error', MESSAGES.other],
    ['account/unavailable', MESSAGES.unavailable],
    [undefined, MESSAGES.other],
  ])('%s reads "%s"', async (code, message) => {
    const client = emailClient({ 'ada@example.test': code ?? 'x' });
    if (code === undefined) {
      client.signInWithEmail.mockRejectedValueOnce(new Error('no code'));
    }
    expect(await signInWithEmail(client, 'ada@example.test', 'pw')).toEqual({ ok: false, message });
  });

  it('trims the email, keeps the password as typed and reports the ID token', async () => {
    const client = emailClient({ 'ada@example.test': undefined });
    expect(await signInWithEmail(client, '  ada@example.test ', ' correct horse ')).toEqual({
      ok: true,
      uid: 'uid-ada@example.test',
      idToken: 'id',
      email: 'ada@example.test',
      personal: false,
    });
    expect(client.signInWithEmail).toHaveBeenCalledWith('ada@example.test', ' correct horse ');
    expect(client.findLoginEmail).not.toHaveBeenCalled();
  });

  it('is unavailable without an account service', async () => {
    const client = { ...emailClient({}), configured: false };
    expect(await signInWithEmail(client, 'ada@example.test', 'pw')).toEqual({ ok: false, message: MESSAGES.unavailable });
    expect(client.signInWithEmail).not.toHaveBeenCalled();
  });

  it('signs in once more with the primary email of a personal address', async () => {
    const client = emailClient({ 'ada@example.test': undefined }, 'ada@example.test');
    expect(await signInWithEmail(client, 'ada.personal@example.test', 'pw')).toMatchObject({
      ok: true,
      email: 'ada@example.test',
      personal: true,
    });
    expect(client.findLoginEmail).toHaveBeenCalledWith('ada.personal@example.test');
    expect(client.signInWithEmail.mock.calls).toEqual([
      ['ada.personal@example.test', 'pw'],
      ['ada@example.test', 'pw'],
    ]);
  });

  it.each([
    ['the lookup finds nothing', null, 1],
    ['the lookup fails', new Error('functions/unavailable'), 1],
    ['the primary email is the typed one in other case', 'ADA.personal@example.test', 1],
  ])('keeps the first result when %s', async (_case, primary, attempts) => {
    const client = emailClient({}, primary);
    expect(await signInWithEmail(client, 'ada.personal@example.test', 'pw')).toEqual({ ok: false, message: MESSAGES.mismatch });
    expect(client.signInWithEmail).toHaveBeenCalledTimes(attempts);
  });

  it.each([
    ['auth/wrong-password', false],
    ['auth/user-disabled', false],
    ['auth/too-many-requests', false],
    ['auth/invalid-email', true],
    ['auth/invalid-credential', true],
  ])('after %s looks up the primary email: %s', async (code, looks) => {
    const client = emailClient({ 'x@example.test': code });
    await signInWithEmail(client, 'x@example.test', 'pw');
    expect(client.findLoginEmail.mock.calls.length > 0).toBe(looks);
  });

  it("shows the second attempt's failure", async () => {
    const client = emailClient({ 'gone@example.test': 'auth/user-disabled' }, 'gone@example.test');
    expect(await signInWithEmail(client, 'gone.alias@example.test', 'pw')).toEqual({ ok: false, message: MESSAGES.disabled });
  });
});

describe('the password-reset email', () => {
  it.each([
    ['success', null, { ok: true }],
    ['an unknown email', failure('auth/user-not-found'), { ok: true }],
    ['an invalid email', failure('auth/invalid-email'), { ok: false, message: 'Enter a valid email address.' }],
    ['too many requests', failure('auth/too-many-requests'), { ok: false, message: 'Too many attempts. Wait a couple minutes and try again.' }],
    ['another code', failure('auth/network-request-failed'), { ok: false, message: MESSAGES.resetOther }],
    ['an error without a code', failure(), { ok: false, message: MESSAGES.resetOther }],
    ['no account service', failure('account/unavailable'), { ok: false, message: MESSAGES.resetOther }],
  ])('%s', async (_case, error, outcome) => {
    const send = vi.fn(async () => {
      if (error) {
        throw error;
      }
    });
    expect(await sendPasswordReset({ sendPasswordReset: send }, ' ada@example.test ')).toEqual(outcome);
    expect(send).toHaveBeenCalledWith('ada@example.test');
  });
});

const googleConfig: AccountConfig = {
  account: { apiKey: 'k', authDomain: 'd', projectId: 'p', storageBucket: 'b', messagingSenderId: 'm', appId: 'a' },
  googleClientId: '000000000000-vessaro-dev.apps.googleusercontent.com',
  googleAuthEndpoint: 'http://127.0.0.2:9000/o/oauth2/v2/auth',
  googleTokenEndpoint: 'http://127.0.0.2:9000/token',
  emulatorOrigin: '',
};
const SCHEME = 'com.googleusercontent.apps.000000000000-vessaro-dev';
// Every random byte 0: the state is 22 "A"s.
const STATE = 'A'.repeat(22);
const zeros = (buffer: Uint8Array<ArrayBuffer>) => buffer.fill(0);

interface GoogleCase {
  answer?: (authUrl: string) => string | null;
  startFails?: boolean;
  status?: number;
  body?: unknown;
  signInFails?: boolean;
}

function googleDeps({ answer, startFails, status = 200, body = { id_token: 'gid', access_token: 'gat' }, signInFails }: GoogleCase) {
  let deliver: ((payload: unknown) => void) | null = null;
  const deps = {
    client: {
      configured: true,
      signInWithGoogle: vi.fn(async () => {
        if (signInFails) {
          throw failure('auth/invalid-credential');
        }
        return 'uid-g';
      }),
    },
    config: googleConfig,
    random: zeros,
    listen: (callback: (payload: unknown) => void) => {
      deliver = callback;
      return () => {
        deliver = null;
      };
    },
    startOAuth: vi.fn(async (authUrl: string, _scheme: string) => {
      if (startFails) {
        throw new Error('owner missing');
      }
      const callback = answer?.(authUrl);
      queueMicrotask(() => deliver?.(callback ?? null));
      return null;
    }),
    fetch: vi.fn(async () => ({ ok: status >= 200 && status < 300, json: async () => body })),
  } satisfies GoogleDeps;
  return deps;
}

const answered = (query: string) => () => `${SCHEME}:/oauthredirect?${query}`;

describe('Google in the sign-in window', () => {
  it('sends the window its address and scheme, exchanges the code and signs in with the tokens', async () => {
    const deps = googleDeps({ answer: answered(`state=${STATE}&code=4%2Fcode`) });
    expect(await signInWithGoogle(deps)).toEqual({ ok: true, uid: 'uid-g' });
    const [authUrl, scheme] = deps.startOAuth.mock.calls[0]!;
    expect(scheme).toBe(SCHEME);
    expect(authUrl.startsWith(`${googleConfig.googleAuthEndpoint}?client_id=000000000000-vessaro-dev.apps.googleusercontent.com&`)).toBe(true);
    expect(new URL(authUrl).searchParams.get('state')).toBe(STATE);
    expect(deps.fetch).toHaveBeenCalledWith(googleConfig.googleTokenEndpoint, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body:
        'client_id=000000000000-vessaro-dev.apps.googleusercontent.com&code=4%2Fcode&code_verifier=' +
        'A'.repeat(43) +
        `&redirect_uri=${encodeURIComponent(`${SCHEME}:/oauthredirect`)}&grant_type=authorization_code`,
    });
    expect(deps.client.signInWithGoogle).toHaveBeenCalledWith('gid', 'gat');
  });

  it.each([
    ['a cancelled window', { answer: () => null }, MESSAGES.googleCancelled],
    ['a start command that fails', { startFails: true }, MESSAGES.googleCancelled],
    ['another state', { answer: answered('state=forged&code=c') }, MESSAGES.googleUnverified],
    ['no state', { answer: answered('code=c') }, MESSAGES.googleUnverified],
    ['no code', { answer: answered(`state=${STATE}&error=access_denied`) }, MESSAGES.googleIncomplete],
    ['a refused exchange', { answer: answered(`state=${STATE}&code=c`), status: 400 }, MESSAGES.googleExchange],
    ['tokens without an identity', { answer: answered(`state=${STATE}&code=c`), body: { access_token: 'gat' } }, MESSAGES.googleNoIdentity],
    ['an answer that is no JSON object', { answer: answered(`state=${STATE}&code=c`), body: null }, MESSAGES.googleNoIdentity],
    ['a refused credential', { answer: answered(`state=${STATE}&code=c`), signInFails: true }, MESSAGES.googleOther],
  ] as [string, GoogleCase, string][])('%s reads its message', async (_case, setup, message) => {
    expect(await signInWithGoogle(googleDeps(setup))).toEqual({ ok: false, message });
  });

  it('reads "Could not sign in with Google" when the exchange throws', async () => {
    const deps = googleDeps({ answer: answered(`state=${STATE}&code=c`) });
    deps.fetch.mockRejectedValueOnce(new TypeError('Failed to fetch'));
    expect(await signInWithGoogle(deps)).toEqual({ ok: false, message: MESSAGES.googleOther });
  });

  it.each([
    ['no account service', { configured: false }, {}],
    ['no client id', {}, { googleClientId: '' }],
  ])('is unavailable with %s, opening no window', async (_case, client, config) => {
    const deps = googleDeps({});
    const outcome = await signInWithGoogle({ ...deps, client: { ...deps.client, ...client }, config: { ...googleConfig, ...config } });
    expect(outcome).toEqual({ ok: false, message: MESSAGES.unavailable });
    expect(deps.startOAuth).not.toHaveBeenCalled();
  });
});
