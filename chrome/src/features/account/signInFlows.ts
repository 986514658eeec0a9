// The sign-in card's flows over the account client: email and password (with the primary-email
// retry), the password-reset email and Google in the system's sign-in window. Each ends in an
// outcome the card shows; none throws, and none writes a token, password, verifier, code or
// callback address anywhere.

import type { AccountClient, AccountFailure } from '../../service/account';
import type { AccountConfig } from '../../service/config';
import { googleRedirectScheme, googleSignInAvailable } from '../../service/config';
import { waitForOAuthResult, type OAuthWaitDeps } from './oauthWait';
import {
  authorizationUrl,
  callbackParams,
  codeChallenge,
  codeVerifier,
  oauthState,
  redirectUri,
  tokenForm,
  type RandomFill,
} from './pkce';

export const MESSAGES = {
  unavailable: 'Sign-in is unavailable in this build.',
  invalidEmail: 'That email address looks incomplete.',
  disabled: 'This account has been disabled.',
  mismatch: "That email and password don't match.",
  tooMany: 'Too many attempts. Wait a moment and try again.',
  network: 'Network error. Check your connection.',
  other: 'Could not sign in. Please try again.',
  resetInvalid: 'Enter a valid email address.',
  resetTooMany: 'Too many attempts. Wait a couple minutes and try again.',
  resetOther: 'Could not send the reset email. Check your connection and try again.',
  googleCancelled: 'Google sign-in was cancelled.',
  googleUnverified: 'Google sign-in could not be verified. Please try again.',
  googleIncomplete: 'Google sign-in did not complete.',
  googleExchange: 'Google sign-in could not be completed.',
  googleNoIdentity: 'Google sign-in did not return an identity.',
  googleOther: 'Could not sign in with Google. Please try again.',
  continueFailed: 'Signed in, but could not continue. Refresh and try again.',
} as const;

export type FlowOutcome<T> = ({ ok: true } & T) | { ok: false; message: string };

const UNAVAILABLE_CODE = 'account/unavailable';

function codeOf(error: unknown): string | undefined {
  const code = typeof error === 'object' && error !== null ? (error as AccountFailure).code : undefined;
  return typeof code === 'string' && code !== '' ? code : undefined;
}

/** The card's message for a failed email-and-password sign-in. */
export function emailSignInMessage(error: unknown): string {
  switch (codeOf(error)) {
    case UNAVAILABLE_CODE:
      return MESSAGES.unavailable;
    case 'auth/invalid-email':
      return MESSAGES.invalidEmail;
    case 'auth/user-disabled':
      return MESSAGES.disabled;
    case 'auth/user-not-found':
    case 'auth/wrong-password':
    case 'auth/invalid-credential':
      return MESSAGES.mismatch;
    case 'auth/too-many-requests':
      return MESSAGES.tooMany;
    case 'auth/network-request-failed':
      return MESSAGES.network;
    default:
      return MESSAGES.other;
  }
}

/** Failures after which the typed email may be another address of the account. */
const LOOKUP_CODES: readonly string[] = ['auth/user-not-found', 'auth/invalid-email', 'auth/invalid-credential'];

type EmailClient = Pick<AccountClient, 'configured' | 'signInWithEmail' | 'findLoginEmail'>;

export type EmailSignIn = FlowOutcome<{ uid: string; idToken: string | null; email: string; personal: boolean }>;

/**
 * Signs in with the trimmed email and the password as typed. When the account service does not
 * know the email, the account's primary email (if another) is tried once with the same password.
 */
export async function signInWithEmail(client: EmailClient, typedEmail: string, password: string): Promise<EmailSignIn> {
  if (!client.configured) {
    return { ok: false, message: MESSAGES.unavailable };
  }
  const email = typedEmail.trim();
  try {
    const { uid, idToken } = await client.signInWithEmail(email, password);
    return { ok: true, uid, idToken, email, personal: false };
  } catch (first) {
    const code = codeOf(first);
    if (code === undefined || !LOOKUP_CODES.includes(code)) {
      return { ok: false, message: emailSignInMessage(first) };
    }
    let primary: string | null = null;
    try {
      primary = await client.findLoginEmail(email);
    } catch {
      primary = null;
    }
    if (primary === null || primary.toLowerCase() === email.toLowerCase()) {
      return { ok: false, message: emailSignInMessage(first) };
    }
    try {
      const { uid, idToken } = await client.signInWithEmail(primary, password);
      return { ok: true, uid, idToken, email: primary, personal: true };
    } catch (second) {
      return { ok: false, message: emailSignInMessage(second) };
    }
  }
}

/** Asks for the password-reset email: true when the sent state shows, else the message. */
export async function sendPasswordReset(client: Pick<AccountClient, 'sendPasswordReset'>, email: string): Promise<FlowOutcome<object>> {
  try {
    await client.sendPasswordReset(email.trim());
    return { ok: true };
  } catch (error) {
    switch (codeOf(error)) {
      case 'auth/user-not-found':
        // Whether an address has an account is not told.
        return { ok: true };
      case 'auth/invalid-email':
        return { ok: false, message: MESSAGES.resetInvalid };
      case 'auth/too-many-requests':
        return { ok: false, message: MESSAGES.resetTooMany };
      default:
        return { ok: false, message: MESSAGES.resetOther };
    }
  }
}

export interface GoogleDeps {
  client: Pick<AccountClient, 'configured' | 'signInWithGoogle'>;
  config: AccountConfig;
  /** Subscribes to "shell://oauth-result". */
  listen: OAuthWaitDeps['listen'];
  /** Sends "shell_oauth" with this window as the owner. */
  startOAuth: (authUrl: string, scheme: string) => Promise<unknown>;
  fetch: (url: string, init: RequestInit) => Promise<Pick<Response, 'ok' | 'json'>>;
  random?: RandomFill;
  limitMs?: number;
}

/** Google sign-in in the shell's sign-in window; the user id, or the message to show. */
export async function signInWithGoogle(deps: GoogleDeps): Promise<FlowOutcome<{ uid: string }>> {
  const { client, config } = deps;
  if (!client.configured || !googleSignInAvailable(config)) {
    return { ok: false, message: MESSAGES.unavailable };
  }
  try {
    const verifier = codeVerifier(deps.random);
    const challenge = await codeChallenge(verifier);
    const state = oauthState(deps.random);
    const scheme = googleRedirectScheme(config.googleClientId);
    const redirect = redirectUri(scheme);
    const authUrl = authorizationUrl({
      endpoint: config.googleAuthEndpoint,
      clientId: config.googleClientId,
      redirectUri: redirect,
      challenge,
      state,
    });
    const wait: OAuthWaitDeps = { listen: deps.listen, start: () => deps.startOAuth(authUrl, scheme) };
    if (deps.limitMs !== undefined) {
      wait.limitMs = deps.limitMs;
    }
    const callback = await waitForOAuthResult(wait);
    if (callback === null) {
      return { ok: false, message: MESSAGES.googleCancelled };
    }
    const params = callbackParams(callback);
    if (params.get('state') !== state) {
      return { ok: false, message: MESSAGES.googleUnverified };
    }
    const code = params.get('code');
    if (code === null || code === '') {
      return { ok: false, message: MESSAGES.googleIncomplete };
    }
    const response = await deps.fetch(config.googleTokenEndpoint, {
      method: 'POST',
      headers: { 'Content-Type': 'application/x-www-form-urlencoded' },
      body: tokenForm({ clientId: config.googleClientId, code, verifier, redirectUri: redirect }),
    });
    if (!response.ok) {
      return { ok: false, message: MESSAGES.googleExchange };
    }
    const tokens = (await response.json()) as Record<string, unknown> | null;
    const idToken = tokens?.id_token;
    if (typeof idToken !== 'string' || idToken === '') {
      return { ok: false, message: MESSAGES.googleNoIdentity };
    }
    const accessToken = typeof tokens?.access_token === 'string' ? tokens.access_token : null;
    return { ok: true, uid: await client.signInWithGoogle(idToken, accessToken) };
  } catch {
    return { ok: false, message: MESSAGES.googleOther };
  }
}
