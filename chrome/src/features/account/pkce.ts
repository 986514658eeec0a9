// The proof key of a Google sign-in in the system's sign-in window (an installed application's
// authorisation-code flow with a code challenge): the random texts, the authorisation address
// and the form that exchanges the code for tokens.

export type RandomFill = (bytes: Uint8Array<ArrayBuffer>) => Uint8Array<ArrayBuffer>;

const secureRandom: RandomFill = (bytes) => crypto.getRandomValues(bytes);

/** Bytes in base64url without padding. */
export function base64Url(bytes: Uint8Array): string {
  let binary = '';
  for (const byte of bytes) {
    binary += String.fromCharCode(byte);
  }
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

/** `count` random bytes from the platform's secure source, in base64url. */
export function randomText(count: number, fill: RandomFill = secureRandom): string {
  return base64Url(fill(new Uint8Array(count)));
}

/** The code verifier: 32 random bytes, 43 characters. */
export const codeVerifier = (fill?: RandomFill) => randomText(32, fill);
/** The state that ties the answer to the request: 16 random bytes, 22 characters. */
export const oauthState = (fill?: RandomFill) => randomText(16, fill);

/** The S256 code challenge: the SHA-256 digest of the verifier's characters, in base64url. */
export async function codeChallenge(verifier: string): Promise<string> {
  const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
  return base64Url(new Uint8Array(digest));
}

export const GOOGLE_SCOPE = 'openid email profile';

/** The redirect address of the installed application: its scheme and ":/oauthredirect". */
export const redirectUri = (scheme: string) => `${scheme}:/oauthredirect`;

export interface AuthorizationRequest {
  endpoint: string;
  clientId: string;
  redirectUri: string;
  challenge: string;
  state: string;
}

/** The authorisation address, its parameters in a fixed order. */
export function authorizationUrl({ endpoint, clientId, redirectUri: redirect, challenge, state }: AuthorizationRequest): string {
  const query = [
    ['client_id', encodeURIComponent(clientId)],
    ['redirect_uri', encodeURIComponent(redirect)],
    ['response_type', 'code'],
    ['scope', encodeURIComponent(GOOGLE_SCOPE)],
    ['code_challenge', challenge],
    ['code_challenge_method', 'S256'],
    ['prompt', 'select_account'],
    ['state', state],
  ];
  return `${endpoint}?${query.map(([key, value]) => `${key}=${value}`).join('&')}`;
}

export interface TokenRequest {
  clientId: string;
  code: string;
  verifier: string;
  redirectUri: string;
}

/** The form body that exchanges the code, its fields in a fixed order. */
export function tokenForm({ clientId, code, verifier, redirectUri: redirect }: TokenRequest): string {
  const fields = [
    ['client_id', clientId],
    ['code', code],
    ['code_verifier', verifier],
    ['redirect_uri', redirect],
    ['grant_type', 'authorization_code'],
  ];
  return fields.map(([key, value]) => `${encodeURIComponent(key!)}=${encodeURIComponent(value!)}`).join('&');
}

/** The query parameters of a callback address: everything after its first "?", without a fragment. */
export function callbackParams(callbackUrl: string): URLSearchParams {
  const at = callbackUrl.indexOf('?');
  const query = at < 0 ? '' : callbackUrl.slice(at + 1);
  const hash = query.indexOf('#');
  return new URLSearchParams(hash < 0 ? query : query.slice(0, hash));
}
