// Google's OAuth 2.0 endpoints for an installed application, on 127.0.0.2: the account chooser
// (authorisation with PKCE) and the token endpoint that trades a code for an ID token.

import crypto from 'node:crypto';

import { GOOGLE_SUB } from './accounts.mjs';
import { corsHeaders, escapeHtml, randomToken, readForm, send, sendJson } from './http.mjs';
import { switches } from './switches.mjs';
import { codeChallenge, unsignedJwt } from './tokens.mjs';

export const DEV_CLIENT_ID = '000000000000-vessaro-dev.apps.googleusercontent.com';
export const DEV_SCHEME = 'com.googleusercontent.apps.000000000000-vessaro-dev';
export const REDIRECT_URI = `${DEV_SCHEME}:/oauthredirect`;

const ACCOUNT = { sub: GOOGLE_SUB, email: 'ada@example.test', name: 'Ada Lovelace' };
const MAX_PENDING = 1000;
const pending = new Map(); // chooser request id -> {redirectUri, challenge, state, scope}
const codes = new Map(); // code -> {redirectUri, challenge, scope}

export function resetGoogle() {
  pending.clear();
  codes.clear();
}

function remember(map, key, value) {
  map.set(key, value);
  if (map.size > MAX_PENDING) {
    map.delete(map.keys().next().value);
  }
}

const CHALLENGE = /^[A-Za-z0-9_-]{43}$/;
const VERIFIER = /^[A-Za-z0-9._~-]{43,128}$/;

function page(response, status, title, body) {
  const nonce = randomToken(16);
  const css = `body{font:15px system-ui,sans-serif;margin:0;display:grid;place-items:center;min-height:100vh;background:#f1f3f4}
main{background:#fff;border-radius:8px;padding:32px 40px;width:360px;box-shadow:0 1px 3px #0003}
h1{font-size:22px;font-weight:400;margin:0 0 24px}a.button{display:block;padding:12px 16px;margin:8px 0;border:1px solid #dadce0;border-radius:6px;color:#202124;text-decoration:none}
a.button:hover{background:#f8f9fa}a.cancel{text-align:center;color:#1a73e8;border:0}small{display:block;color:#5f6368}`;
  send(
    response,
    status,
    {
      'content-type': 'text/html; charset=utf-8',
      'content-security-policy': `default-src 'none'; style-src 'nonce-${nonce}'; form-action 'none'; base-uri 'none'; frame-ancestors 'none'`,
      'referrer-policy': 'no-referrer',
    },
    `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${escapeHtml(title)}</title>` +
      `<style nonce="${nonce}">${css}</style></head><body><main>${body}</main></body></html>`,
  );
}

function authorize(response, url) {
  const q = url.searchParams;
  const problems = [];
  if (q.get('client_id') !== DEV_CLIENT_ID) problems.push('The client_id is not known.');
  if (q.get('redirect_uri') !== REDIRECT_URI) problems.push('The redirect_uri does not match the client.');
  if (q.get('response_type') !== 'code') problems.push('Only response_type=code is supported.');
  if (q.get('code_challenge_method') !== 'S256') problems.push('code_challenge_method must be S256.');
  if (!CHALLENGE.test(q.get('code_challenge') ?? '')) problems.push('code_challenge is missing or malformed.');
  if (problems.length) {
    page(response, 400, 'Error 400: invalid_request',
      `<h1>Access blocked: invalid request</h1>${problems.map((p) => `<p>${escapeHtml(p)}</p>`).join('')}`);
    return;
  }
  const id = randomToken(16);
  remember(pending, id, {
    redirectUri: REDIRECT_URI,
    challenge: q.get('code_challenge'),
    state: (q.get('state') ?? '').slice(0, 1024),
    scope: (q.get('scope') ?? 'openid email profile').slice(0, 200),
  });
  page(response, 200, 'Sign in - Google Accounts',
    `<h1>Choose an account</h1>` +
      `<a class="button" id="account" href="/o/oauth2/v2/auth/choose?request=${id}&amp;account=ada">` +
      `${escapeHtml(ACCOUNT.name)}<small>${escapeHtml(ACCOUNT.email)}</small></a>` +
      `<a class="button cancel" id="cancel" href="/o/oauth2/v2/auth/choose?request=${id}&amp;cancel=1">Cancel</a>`);
}

function choose(response, url) {
  const id = url.searchParams.get('request') ?? '';
  const request = pending.get(id);
  pending.delete(id);
  if (!request) {
    page(response, 400, 'Error 400', '<h1>This sign-in request has expired.</h1>');
    return;
  }
  const target = new URLSearchParams();
  if (url.searchParams.get('cancel')) {
    target.set('error', 'access_denied');
  } else {
    const code = `4/${randomToken(24)}`;
    remember(codes, code, request);
    target.set('code', code);
  }
  if (switches.chooser === 'wrong-state') {
    target.set('state', `${request.state}-changed`);
  } else if (request.state) {
    target.set('state', request.state);
  }
  send(response, 302, { location: `${request.redirectUri}?${target}` }, '');
}

async function token(request, response) {
  const cors = corsHeaders(request);
  const form = await readForm(request);
  if (switches.token === 'fail') {
    sendJson(response, 500, { error: 'internal_failure' }, cors);
    return;
  }
  if (switches.token === 'html') {
    send(response, 200, { 'content-type': 'text/html; charset=utf-8', ...cors }, '<!doctype html><p>Something went wrong.</p>');
    return;
  }
  if (switches.token === 'empty') {
    send(response, 200, { 'content-type': 'application/json', ...cors }, '');
    return;
  }
  const refuse = (description) => sendJson(response, 400, { error: 'invalid_grant', error_description: description }, cors);
  if (!form) {
    refuse('Bad request.');
    return;
  }
  const code = form.get('code') ?? '';
  const grant = codes.get(code);
  codes.delete(code); // a code is good for one exchange, whatever its outcome
  if (form.get('grant_type') !== 'authorization_code') return refuse('Unsupported grant_type.');
  if (!grant) return refuse('Malformed auth code.');
  if (form.get('client_id') !== DEV_CLIENT_ID) return refuse('The client_id does not match.');
  if (form.get('redirect_uri') !== grant.redirectUri) return refuse('The redirect_uri does not match.');
  const verifier = form.get('code_verifier') ?? '';
  if (!VERIFIER.test(verifier)) return refuse('Missing or malformed code_verifier.');
  const expected = Buffer.from(grant.challenge);
  const actual = Buffer.from(codeChallenge(verifier));
  if (expected.length !== actual.length || !crypto.timingSafeEqual(expected, actual)) {
    return refuse('Invalid code verifier.');
  }
  const now = Math.floor(Date.now() / 1000);
  const idToken = unsignedJwt({
    iss: 'https://accounts.google.com',
    azp: DEV_CLIENT_ID,
    aud: DEV_CLIENT_ID,
    sub: ACCOUNT.sub,
    email: ACCOUNT.email,
    email_verified: true,
    name: ACCOUNT.name,
    iat: now,
    exp: now + 3600,
  });
  if (switches.token === 'no-id-token') {
    sendJson(response, 200, { access_token: `ya29.stand-in-${randomToken(24)}`, expires_in: 3599, scope: grant.scope, token_type: 'Bearer' }, cors);
    return;
  }
  sendJson(response, 200, {
    access_token: `ya29.stand-in-${randomToken(24)}`,
    expires_in: 3599,
    scope: grant.scope,
    token_type: 'Bearer',
    id_token: idToken,
  }, cors);
}

/** Google's origin: every request on the 127.0.0.2 listener. */
export async function handleGoogle(request, response, url) {
  if (request.method === 'GET' && url.pathname === '/o/oauth2/v2/auth') {
    authorize(response, url);
  } else if (request.method === 'GET' && url.pathname === '/o/oauth2/v2/auth/choose') {
    choose(response, url);
  } else if (request.method === 'POST' && url.pathname === '/token') {
    await token(request, response);
  } else {
    sendJson(response, 404, { error: 'not_found' }, corsHeaders(request));
  }
}
