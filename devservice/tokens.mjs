// Unsigned JSON Web Tokens as the Authentication emulator reads and writes them, and the PKCE
// code challenge.

import crypto from 'node:crypto';

import { randomToken } from './http.mjs';

export const PROJECT = 'demo-vessaro';
export const CUSTOM_TOKEN_AUDIENCE =
  'https://identitytoolkit.googleapis.com/google.identity.identitytoolkit.v1.IdentityToolkit';

function part(value) {
  return Buffer.from(JSON.stringify(value)).toString('base64url');
}

export function unsignedJwt(payload) {
  return `${part({ alg: 'none', typ: 'JWT' })}.${part(payload)}.`;
}

/** The payload of a JWT (signed or not), or null. */
export function jwtPayload(token) {
  if (typeof token !== 'string' || token.length > 16384) {
    return null;
  }
  const parts = token.split('.');
  if (parts.length !== 3) {
    return null;
  }
  try {
    const payload = JSON.parse(Buffer.from(parts[1], 'base64url').toString('utf8'));
    return payload && typeof payload === 'object' && !Array.isArray(payload) ? payload : null;
  } catch {
    return null;
  }
}

/** A custom token for `uid` that the emulator's signInWithCustomToken accepts. */
export function mintCustomToken(uid) {
  const now = Math.floor(Date.now() / 1000);
  const issuer = `firebase-adminsdk-stand-in@${PROJECT}.iam.gserviceaccount.com`;
  return unsignedJwt({
    aud: CUSTOM_TOKEN_AUDIENCE,
    iat: now,
    exp: now + 3600,
    iss: issuer,
    sub: issuer,
    uid,
    jti: randomToken(12),
  });
}

/** The uid of an emulator ID token from an `Authorization: Bearer` header, or null. */
export function bearerUid(request) {
  const header = String(request.headers.authorization ?? '');
  const match = /^Bearer\s+(\S+)$/i.exec(header);
  if (!match) {
    return null;
  }
  const payload = jwtPayload(match[1]);
  if (!payload || payload.aud !== PROJECT || payload.iss !== `https://securetoken.google.com/${PROJECT}`) {
    return null;
  }
  if (typeof payload.exp === 'number' && payload.exp * 1000 < Date.now()) {
    return null;
  }
  const uid = payload.user_id ?? payload.sub;
  return typeof uid === 'string' && /^[A-Za-z0-9_-]{1,128}$/.test(uid) ? uid : null;
}

/** The S256 code challenge of a PKCE code verifier. */
export function codeChallenge(verifier) {
  return crypto.createHash('sha256').update(verifier, 'ascii').digest('base64url');
}
