// The Authentication emulator's REST paths on the service origin: proxied to the emulator
// child, with the switches' failures put in front of it.

import http from 'node:http';

import { corsHeaders, readBody, sendJson } from './http.mjs';
import { switches } from './switches.mjs';

export const AUTH_PREFIXES = ['/identitytoolkit.googleapis.com/', '/securetoken.googleapis.com/', '/emulator/', '/www.googleapis.com/'];

const SIGN_IN = /\/accounts:(signInWithPassword|signInWithIdp)$/;
const WITH_EMAIL = /\/accounts:(signInWithPassword|signUp|sendOobCode|createAuthUri)$/;
const OOB = /\/accounts:sendOobCode$/;

export function isAuthPath(pathname) {
  return AUTH_PREFIXES.some((prefix) => pathname.startsWith(prefix));
}

/** The REST error shape of the account service for `message` (e.g. "INVALID_EMAIL"). */
export function authError(response, request, message, status = 400) {
  sendJson(
    response,
    status,
    { error: { code: status, message, errors: [{ message, domain: 'global', reason: 'invalid' }] } },
    corsHeaders(request),
  );
}

/** An address the strict check refuses: no "@", or no dot in the part after it. */
export function emailLooksIncomplete(email) {
  if (typeof email !== 'string') {
    return false;
  }
  const at = email.lastIndexOf('@');
  return at <= 0 || !email.slice(at + 1).includes('.') || email.slice(at + 1).endsWith('.');
}

export async function handleAuth(request, response, url, emulator) {
  const body = await readBody(request);
  if (body === null) {
    authError(response, request, 'INVALID_ARGUMENT : request too large', 413);
    return;
  }
  const pathname = url.pathname;
  if (request.method === 'POST' && SIGN_IN.test(pathname)) {
    if (switches.signIn === 'throttle') {
      authError(
        response,
        request,
        'TOO_MANY_ATTEMPTS_TRY_LATER : Access to this account has been temporarily disabled due to many failed login attempts.',
      );
      return;
    }
    if (switches.signIn === 'fail') {
      authError(response, request, 'INTERNAL_ERROR', 500);
      return;
    }
    if (switches.signIn === 'drop-next') {
      switches.signIn = 'ok';
      request.socket.destroy();
      return;
    }
  }
  if (request.method === 'POST' && OOB.test(pathname) && switches.passwordReset !== 'ok') {
    if (switches.passwordReset === 'throttle') {
      authError(response, request, 'TOO_MANY_ATTEMPTS_TRY_LATER');
    } else {
      authError(response, request, 'INTERNAL_ERROR', 500);
    }
    return;
  }
  if (request.method === 'POST' && WITH_EMAIL.test(pathname) && switches.strictEmail) {
    let email;
    try {
      email = JSON.parse(body).email;
    } catch {
      email = undefined;
    }
    if (typeof email === 'string' && emailLooksIncomplete(email.trim())) {
      authError(response, request, 'INVALID_EMAIL');
      return;
    }
  }
  forward(request, response, body, emulator);
}

const HOP_BY_HOP = new Set(['connection', 'keep-alive', 'transfer-encoding', 'upgrade', 'host', 'content-length']);

function forward(request, response, body, emulator) {
  const target = new URL(request.url, emulator.origin);
  const headers = {};
  for (const [name, value] of Object.entries(request.headers)) {
    if (!HOP_BY_HOP.has(name) && !name.startsWith('access-control-')) {
      headers[name] = value;
    }
  }
  const payload = Buffer.from(body, 'utf8');
  headers['content-length'] = String(payload.length);
  const upstream = http.request(target, { method: request.method, headers }, (answer) => {
    const out = {};
    for (const [name, value] of Object.entries(answer.headers)) {
      if (!HOP_BY_HOP.has(name) && !name.startsWith('access-control-') && name !== 'vary') {
        out[name] = value;
      }
    }
    response.writeHead(answer.statusCode ?? 502, { ...out, ...corsHeaders(request) });
    answer.pipe(response);
  });
  upstream.on('error', () => {
    if (!response.headersSent) {
      authError(response, request, 'INTERNAL_ERROR : the Authentication emulator did not answer', 502);
    } else {
      response.destroy();
    }
  });
  upstream.end(payload);
}
