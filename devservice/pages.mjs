// The service's own pages: /me, the tiles, /login (password, Microsoft, Apple, Google through
// the tab's sign-in bridge), the hand-off landing on every page, and the avatars. A web session
// is the HttpOnly cookie vessaro_sid.

import { ADA_UID, endSession, mintedUid, profileOf, sessionOf, startSession } from './accounts.mjs';
import { emailLooksIncomplete } from './auth.mjs';
import { DEV_CLIENT_ID, DEV_SCHEME, REDIRECT_URI } from './google.mjs';
import { corsHeaders, escapeHtml, parseCookies, randomToken, readForm, readJson, send, sendJson } from './http.mjs';
import { switches } from './switches.mjs';
import { jwtPayload } from './tokens.mjs';

const COOKIE = 'vessaro_sid';
const TILES = {
  '/notes': { title: 'Notes', signedIn: 'Your notes: Bernoulli numbers, the loom cards, a letter to Charles.' },
  '/files': { title: 'Files', signedIn: 'Your files: Sketch of the Analytical Engine.pdf, Note G.txt.' },
  '/people': { title: 'People', signedIn: 'Your people: Charles Babbage, Mary Somerville, Augustus De Morgan.' },
  '/settings': { title: 'Settings', signedIn: 'Your settings: colour mood, mode, and sign-in methods.' },
};

/** A JSON text that is safe inside an inline script element. */
function scriptJson(value) {
  return JSON.stringify(value).replace(/</g, '\\u003c').replace(/\u2028/g, '\\u2028').replace(/\u2029/g, '\\u2029');
}

function pad(n) {
  return String(n).padStart(2, '0');
}

/** ISO 8601 in local time with its offset, e.g. 2026-03-01T09:30:00+01:00. */
export function localIso(date) {
  const offset = -date.getTimezoneOffset();
  const sign = offset >= 0 ? '+' : '-';
  const abs = Math.abs(offset);
  return `${date.getFullYear()}-${pad(date.getMonth() + 1)}-${pad(date.getDate())}T${pad(date.getHours())}:` +
    `${pad(date.getMinutes())}:${pad(date.getSeconds())}${sign}${pad(Math.floor(abs / 60))}:${pad(abs % 60)}`;
}

/** Today's items, in local time; one lasts all day. */
export function todaysAgenda(now = new Date()) {
  const at = (hours, minutes) => localIso(new Date(now.getFullYear(), now.getMonth(), now.getDate(), hours, minutes));
  const tomorrow = localIso(new Date(now.getFullYear(), now.getMonth(), now.getDate() + 1));
  return [
    { title: 'Royal Society lecture week', startsAt: at(0, 0), endsAt: tomorrow, allDay: true },
    { title: 'Planning with Charles', startsAt: at(9, 30), endsAt: at(10, 0), location: 'Dorset Street' },
    { title: 'Lunch with Mary Somerville', startsAt: at(12, 30), endsAt: at(13, 30), location: 'Chelsea' },
    { title: 'Note G review', startsAt: at(16, 0), endsAt: at(17, 0) },
  ];
}

/** The identity a page hands to the browser as window.__VESSARO_BROWSER__. */
export function browserIdentity(session, origin) {
  if (!session) {
    return { signedIn: false };
  }
  const p = profileOf(session.uid, session.email);
  const identity = {
    signedIn: true,
    name: p.name ?? null,
    avatarUrl: `${origin}/avatar/${session.uid}.svg`,
    mood: p.mood ?? null,
    mode: p.mode ?? null,
  };
  for (const member of ['email', 'phone', 'addressLine1', 'addressLine2', 'city', 'region', 'postalCode', 'country', 'organization']) {
    if (typeof p[member] === 'string') {
      identity[member] = p[member];
    }
  }
  identity.agenda = todaysAgenda();
  identity.sessionToken = session.token;
  return identity;
}

function currentSession(request) {
  const sid = parseCookies(request).get(COOKIE);
  return { sid, session: sessionOf(sid) };
}

function sessionCookie(sid) {
  return `${COOKIE}=${sid}; HttpOnly; SameSite=Lax; Path=/`;
}

const STYLE = `body{font:15px/1.5 system-ui,sans-serif;margin:0;color:#1d2433;background:#f6f7fb}
header{display:flex;gap:16px;align-items:center;padding:12px 24px;background:#fff;border-bottom:1px solid #e3e6ee}
header nav{display:flex;gap:12px;flex:1}header a{color:#2a53cd;text-decoration:none}
main{max-width:720px;margin:32px auto;padding:0 24px}form.inline{display:inline;margin:0}
.card{background:#fff;border:1px solid #e3e6ee;border-radius:12px;padding:20px 24px;margin-bottom:16px}
label{display:block;margin:8px 0 4px}input{font:inherit;padding:8px;width:100%;box-sizing:border-box}
button{font:inherit;padding:8px 16px;margin:8px 8px 0 0;border-radius:18px;border:1px solid #c8cdd9;background:#fff;cursor:pointer}
.error{color:#b42318}.avatar{width:64px;height:64px;border-radius:50%;vertical-align:middle;margin-right:12px}`;

const HANDOFF = `(() => {
  let tried = '';
  async function handOff(event) {
    let token = window.__VESSARO_SESSION__;
    if (typeof token !== 'string' && event && typeof event.detail === 'string') token = event.detail;
    if (typeof token !== 'string' || token === '' || token.length > 8192 || token === tried) return;
    tried = token;
    try {
      const answer = await fetch('/__handoff', {
        method: 'POST', credentials: 'same-origin',
        headers: { 'content-type': 'application/json' }, body: JSON.stringify({ token }),
      });
      if (answer.ok) location.reload();
    } catch (_) {}
  }
  window.addEventListener('vessaro-session', handOff);
  handOff();
})();`;

function render(response, { status = 200, title, session, origin, body, script = '', headers = {} }) {
  const nonce = randomToken(16);
  const identity = browserIdentity(session, origin);
  const name = session ? identity.name : null;
  const account = session
    ? `<span>${escapeHtml(name ?? '')}</span><form class="inline" method="post" action="/logout"><button type="submit">Sign out</button></form>`
    : `<a href="/login">Sign in</a>`;
  const scripts = `window.__VESSARO_BROWSER__ = Object.freeze(${scriptJson(identity)});\n` +
    (session ? '' : HANDOFF) + script;
  const nav = ['/me', ...Object.keys(TILES)]
    .map((path) => `<a href="${path}">${escapeHtml(path === '/me' ? 'Me' : TILES[path].title)}</a>`)
    .join('');
  send(
    response,
    status,
    {
      'content-type': 'text/html; charset=utf-8',
      'content-security-policy':
        `default-src 'self'; script-src 'nonce-${nonce}'; style-src 'nonce-${nonce}'; img-src 'self' data:; ` +
        `connect-src 'self'; form-action 'self'; base-uri 'none'; object-src 'none'; frame-ancestors 'none'`,
      // Not no-referrer: with it the pages' own form posts would carry "Origin: null".
      'referrer-policy': 'same-origin',
      ...headers,
    },
    `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>${escapeHtml(title)} - Vessaro</title>` +
      `<link rel="icon" type="image/svg+xml" href="/favicon.svg"><style nonce="${nonce}">${STYLE}</style>` +
      `<script nonce="${nonce}">${scripts}</script></head>` +
      `<body><header><strong>Vessaro</strong><nav>${nav}</nav>${account}</header><main>${body}</main></body></html>`,
  );
}

function mePage(session, origin) {
  if (!session) {
    return `<div class="card"><h1>You are signed out</h1><p><a href="/login">Sign in</a> to see your account.</p></div>`;
  }
  const id = browserIdentity(session, origin);
  const rows = [
    ['Email', id.email], ['Phone', id.phone], ['Organization', id.organization],
    ['Address', [id.addressLine1, id.addressLine2, id.city, id.region, id.postalCode, id.country].filter(Boolean).join(', ')],
    ['Mood', id.mood], ['Mode', id.mode],
  ].filter(([, value]) => value);
  const agenda = id.agenda
    .map((item) => `<li>${escapeHtml(item.allDay ? 'All day' : `${item.startsAt.slice(11, 16)}\u2013${item.endsAt.slice(11, 16)}`)}: ` +
      `${escapeHtml(item.title)}${item.location ? ` (${escapeHtml(item.location)})` : ''}</li>`)
    .join('');
  return `<div class="card"><h1><img class="avatar" alt="" src="/avatar/${escapeHtml(session.uid)}.svg">${escapeHtml(id.name ?? '')}</h1>` +
    `<dl>${rows.map(([k, v]) => `<dt>${escapeHtml(k)}</dt><dd>${escapeHtml(v)}</dd>`).join('')}</dl></div>` +
    `<div class="card"><h2>Today</h2><ul>${agenda}</ul></div>`;
}

function loginPage(session, message) {
  const signedIn = session
    ? `<p>You are signed in as ${escapeHtml(profileOf(session.uid, session.email).name ?? '')}. <a href="/me">Go to your account</a></p>`
    : '';
  return `<div class="card"><h1>Sign in</h1>${signedIn}` +
    (message ? `<p class="error" id="error" role="alert">${escapeHtml(message)}</p>` : '') +
    `<form method="post" action="/login"><label for="email">Email</label>` +
    `<input id="email" name="email" type="email" autocomplete="email" required maxlength="320">` +
    `<label for="password">Password</label>` +
    `<input id="password" name="password" type="password" autocomplete="current-password" required maxlength="4096">` +
    `<button type="submit" id="password-submit">Sign in</button></form></div>` +
    `<div class="card"><button type="button" id="google">Continue with Google</button>` +
    `<form class="inline" method="post" action="/login/provider"><input type="hidden" name="provider" value="microsoft">` +
    `<button type="submit" id="microsoft">Continue with Microsoft</button></form>` +
    `<form class="inline" method="post" action="/login/provider"><input type="hidden" name="provider" value="apple">` +
    `<button type="submit" id="apple">Continue with Apple</button></form>` +
    `<p id="google-result" role="status"></p></div>`;
}

function googleScript(googleOrigin) {
  const config = {
    authEndpoint: `${googleOrigin}/o/oauth2/v2/auth`,
    clientId: DEV_CLIENT_ID,
    redirectUri: REDIRECT_URI,
    scheme: DEV_SCHEME,
  };
  return `
(() => {
  const config = ${scriptJson(config)};
  const b64url = (bytes) => btoa(String.fromCharCode(...bytes)).replace(/\\+/g, '-').replace(/\\//g, '_').replace(/=+$/, '');
  document.addEventListener('DOMContentLoaded', () => {
    const out = document.getElementById('google-result');
    document.getElementById('google').addEventListener('click', async () => {
      const bridge = window.__VESSARO_OAUTH__;
      if (!bridge || typeof bridge.request !== 'function') {
        out.textContent = 'Google sign-in needs the Vessaro browser.';
        return;
      }
      try {
        const verifier = b64url(crypto.getRandomValues(new Uint8Array(32)));
        const digest = await crypto.subtle.digest('SHA-256', new TextEncoder().encode(verifier));
        const challenge = b64url(new Uint8Array(digest));
        const state = b64url(crypto.getRandomValues(new Uint8Array(16)));
        const query = new URLSearchParams({
          client_id: config.clientId, redirect_uri: config.redirectUri, response_type: 'code',
          scope: 'openid email profile', code_challenge: challenge, code_challenge_method: 'S256',
          prompt: 'select_account', state,
        });
        out.textContent = 'Waiting for Google\\u2026';
        const callback = await bridge.request(config.authEndpoint + '?' + query, config.scheme);
        if (!callback) { out.textContent = 'Google sign-in was cancelled.'; return; }
        const text = String(callback).slice(0, 8192).split('#')[0];
        const params = new URLSearchParams(text.includes('?') ? text.slice(text.indexOf('?') + 1) : '');
        if (params.get('state') !== state) { out.textContent = 'Google sign-in could not be verified.'; return; }
        if (params.get('error')) { out.textContent = 'Google sign-in was cancelled.'; return; }
        const code = params.get('code');
        if (!code) { out.textContent = 'Google sign-in did not complete.'; return; }
        const answer = await fetch('/login/google', {
          method: 'POST', credentials: 'same-origin',
          headers: { 'content-type': 'application/json' }, body: JSON.stringify({ code, verifier }),
        });
        const result = await answer.json().catch(() => ({}));
        if (!answer.ok) { out.textContent = String(result.error || 'Google sign-in could not be completed.'); return; }
        out.textContent = 'Signed in as ' + String(result.name) + '.';
        location.assign('/me');
      } catch (_) {
        out.textContent = 'Could not sign in with Google. Please try again.';
      }
    });
  });
})();`;
}

const PASSWORD_MESSAGES = {
  INVALID_EMAIL: 'That email address looks incomplete.',
  USER_DISABLED: 'This account has been disabled.',
  EMAIL_NOT_FOUND: "That email and password don't match.",
  INVALID_PASSWORD: "That email and password don't match.",
  INVALID_LOGIN_CREDENTIALS: "That email and password don't match.",
  TOO_MANY_ATTEMPTS_TRY_LATER: 'Too many attempts. Wait a moment and try again.',
};

async function passwordLogin(request, response, ctx) {
  const form = await readForm(request);
  const email = (form?.get('email') ?? '').trim().slice(0, 320);
  const password = (form?.get('password') ?? '').slice(0, 4096);
  let code = 'INVALID_LOGIN_CREDENTIALS';
  if (switches.signIn === 'throttle') {
    code = 'TOO_MANY_ATTEMPTS_TRY_LATER';
  } else if (switches.strictEmail && emailLooksIncomplete(email)) {
    code = 'INVALID_EMAIL';
  } else if (email && password) {
    const answer = await ctx.emulator.rest('/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword', {
      method: 'POST',
      body: { email, password, returnSecureToken: true },
    });
    if (answer.status === 200 && typeof answer.body.localId === 'string') {
      const sid = startSession(answer.body.localId, answer.body.email ?? email);
      send(response, 303, { location: '/me', 'set-cookie': sessionCookie(sid) }, '');
      return;
    }
    code = String(answer.body?.error?.message ?? '').split(' ')[0];
  }
  render(response, {
    status: 401,
    title: 'Sign in',
    session: null,
    origin: ctx.origin,
    body: loginPage(null, PASSWORD_MESSAGES[code] ?? 'Could not sign in. Please try again.'),
    script: googleScript(ctx.googleOrigin),
  });
}

async function providerLogin(request, response) {
  const form = await readForm(request);
  const provider = form?.get('provider');
  if (provider !== 'microsoft' && provider !== 'apple') {
    send(response, 400, { 'content-type': 'text/plain; charset=utf-8' }, 'unknown provider\n');
    return;
  }
  // Stands for a finished sign-in with that provider: the seeded person.
  const sid = startSession(ADA_UID, 'ada@example.test');
  send(response, 303, { location: '/me', 'set-cookie': sessionCookie(sid) }, '');
}

async function googleLogin(request, response, ctx) {
  const body = await readJson(request);
  const code = body?.code;
  const verifier = body?.verifier;
  if (typeof code !== 'string' || typeof verifier !== 'string' || code.length > 512 || verifier.length > 256) {
    sendJson(response, 400, { error: 'Google sign-in did not complete.' });
    return;
  }
  let tokens = null;
  try {
    const answer = await fetch(`${ctx.googleOrigin}/token`, {
      method: 'POST',
      headers: { 'content-type': 'application/x-www-form-urlencoded' },
      body: new URLSearchParams({
        client_id: DEV_CLIENT_ID, code, code_verifier: verifier, redirect_uri: REDIRECT_URI, grant_type: 'authorization_code',
      }),
      signal: AbortSignal.timeout(10000),
    });
    if (!answer.ok) {
      sendJson(response, 502, { error: 'Google sign-in could not be completed.' });
      return;
    }
    tokens = JSON.parse(await answer.text());
  } catch {
    sendJson(response, 502, { error: 'Google sign-in could not be completed.' });
    return;
  }
  if (typeof tokens?.id_token !== 'string') {
    sendJson(response, 502, { error: 'Google sign-in did not return an identity.' });
    return;
  }
  const signedIn = await ctx.emulator.rest('/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp', {
    method: 'POST',
    body: {
      postBody: new URLSearchParams({ id_token: tokens.id_token, providerId: 'google.com' }).toString(),
      requestUri: ctx.origin,
      returnSecureToken: true,
      returnIdpCredential: true,
    },
  });
  if (signedIn.status !== 200 || typeof signedIn.body.localId !== 'string') {
    sendJson(response, 502, { error: 'Could not sign in with Google. Please try again.' });
    return;
  }
  const sid = startSession(signedIn.body.localId, signedIn.body.email);
  const name = profileOf(signedIn.body.localId, signedIn.body.email).name;
  sendJson(response, 200, { name }, { 'set-cookie': sessionCookie(sid) });
}

async function handOff(request, response) {
  const body = await readJson(request);
  const token = body?.token;
  const uid = typeof token === 'string' && token.length <= 8192 ? mintedUid(token) : null;
  if (!uid) {
    sendJson(response, 403, { error: 'not a session this service handed out' });
    return;
  }
  const email = jwtPayload(token)?.email;
  const sid = startSession(uid, typeof email === 'string' ? email : null, token);
  sendJson(response, 200, { signedIn: true }, { 'set-cookie': sessionCookie(sid) });
}

function initials(name) {
  const words = String(name ?? '?').trim().split(/\s+/).filter(Boolean);
  return (words.length ? words.slice(0, 2).map((w) => [...w][0]).join('') : '?').toUpperCase();
}

function avatar(request, response, uid) {
  const name = profileOf(uid, null).name;
  const hue = [...uid].reduce((sum, c) => (sum * 31 + c.charCodeAt(0)) % 360, 7);
  send(
    response,
    200,
    {
      'content-type': 'image/svg+xml; charset=utf-8',
      'content-security-policy': "default-src 'none'; style-src 'unsafe-inline'",
      ...corsHeaders(request),
    },
    `<svg xmlns="http://www.w3.org/2000/svg" width="96" height="96" viewBox="0 0 96 96">` +
      `<circle cx="48" cy="48" r="48" fill="hsl(${hue} 55% 45%)"/>` +
      `<text x="48" y="60" font-family="sans-serif" font-size="36" fill="#fff" text-anchor="middle">${escapeHtml(initials(name))}</text></svg>`,
  );
}

const FAVICON = `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 32 32"><rect width="32" height="32" rx="8" fill="#2a53cd"/><path d="M8 9l8 15 8-15" stroke="#fff" stroke-width="3.5" fill="none"/></svg>`;

/** Pages and page-side posts; false when the path is not one of them. */
export async function handlePage(request, response, url, ctx) {
  const { sid, session } = currentSession(request);
  const { pathname } = url;
  const method = request.method;
  // Posts come from the pages themselves: another origin's form or script is refused.
  const origin = request.headers.origin;
  if (method === 'POST' && origin !== undefined && origin !== ctx.origin) {
    send(response, 403, { 'content-type': 'text/plain; charset=utf-8' }, 'cross-origin post refused\n');
    return true;
  }
  const jsonPost = String(request.headers['content-type'] ?? '').startsWith('application/json');
  if (method === 'POST' && (pathname === '/__handoff' || pathname === '/login/google') && !jsonPost) {
    send(response, 415, { 'content-type': 'text/plain; charset=utf-8' }, 'expected application/json\n');
    return true;
  }
  if (method === 'GET' && pathname === '/favicon.svg') {
    send(response, 200, { 'content-type': 'image/svg+xml' }, FAVICON);
  } else if (method === 'GET' && /^\/avatar\/[A-Za-z0-9_-]{1,128}\.svg$/.test(pathname)) {
    avatar(request, response, pathname.slice('/avatar/'.length, -'.svg'.length));
  } else if (method === 'GET' && (pathname === '/' || pathname === '/me')) {
    render(response, { title: 'Me', session, origin: ctx.origin, body: mePage(session, ctx.origin) });
  } else if (method === 'GET' && Object.hasOwn(TILES, pathname)) {
    const tile = TILES[pathname];
    const text = session ? tile.signedIn : `Sign in to see your ${tile.title.toLowerCase()}.`;
    render(response, { title: tile.title, session, origin: ctx.origin, body: `<div class="card"><h1>${escapeHtml(tile.title)}</h1><p>${escapeHtml(text)}</p></div>` });
  } else if (method === 'GET' && pathname === '/login') {
    render(response, { title: 'Sign in', session, origin: ctx.origin, body: loginPage(session, null), script: googleScript(ctx.googleOrigin) });
  } else if (method === 'POST' && pathname === '/login') {
    await passwordLogin(request, response, ctx);
  } else if (method === 'POST' && pathname === '/login/provider') {
    await providerLogin(request, response);
  } else if (method === 'POST' && pathname === '/login/google') {
    await googleLogin(request, response, ctx);
  } else if (method === 'POST' && pathname === '/logout') {
    endSession(sid);
    send(response, 303, { location: '/login', 'set-cookie': `${COOKIE}=; HttpOnly; SameSite=Lax; Path=/; Max-Age=0` }, '');
  } else if (method === 'POST' && pathname === '/__handoff') {
    await handOff(request, response);
  } else {
    return false;
  }
  return true;
}

