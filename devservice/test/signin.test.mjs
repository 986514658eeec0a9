// Signing in: Google's chooser and token endpoint with PKCE, the hand-off of minted tokens to the
// service's pages, the account switches, and logs that never hold a secret.

import assert from 'node:assert/strict';
import vm from 'node:vm';
import { after, before, describe, test } from 'node:test';

import { bearer, startStandin } from '../standin-harness.mjs';
import { codeChallenge, jwtPayload, mintCustomToken } from '../tokens.mjs';

const CLIENT_ID = '000000000000-vessaro-dev.apps.googleusercontent.com';
const REDIRECT_URI = 'com.googleusercontent.apps.000000000000-vessaro-dev:/oauthredirect';
// The example of RFC 7636, appendix B.
const RFC_VERIFIER = 'dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk';
const RFC_CHALLENGE = 'E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM';

let standin;
const secrets = [];
before(async () => {
  standin = await startStandin();
});
after(() => standin?.stop());

function authQuery(overrides = {}) {
  const query = {
    client_id: CLIENT_ID,
    redirect_uri: REDIRECT_URI,
    response_type: 'code',
    scope: 'openid email profile',
    code_challenge: RFC_CHALLENGE,
    code_challenge_method: 'S256',
    prompt: 'select_account',
    state: 'state-1',
    ...overrides,
  };
  return new URLSearchParams(Object.entries(query).filter(([, v]) => v !== null));
}

/** Runs the chooser: the callback URL the account button (or Cancel) leads to. */
async function choose(button = 'account') {
  const page = await standin.get(`/o/oauth2/v2/auth?${authQuery()}`, { base: standin.google });
  assert.equal(page.status, 200);
  assert.match(page.headers.get('content-type'), /^text\/html; charset=utf-8/);
  assert.match(page.text, /Ada Lovelace/);
  assert.match(page.text, /ada@example\.test/);
  const href = new RegExp(`id="${button}" href="([^"]+)"`).exec(page.text)[1].replaceAll('&amp;', '&');
  const chosen = await standin.get(href, { base: standin.google });
  assert.equal(chosen.status, 302);
  const location = chosen.headers.get('location');
  assert.ok(location.startsWith(`${REDIRECT_URI}?`), location);
  return new URLSearchParams(location.slice(location.indexOf('?') + 1));
}

function exchange(fields) {
  const form = new URLSearchParams({
    client_id: CLIENT_ID,
    redirect_uri: REDIRECT_URI,
    grant_type: 'authorization_code',
    code_verifier: RFC_VERIFIER,
    ...fields,
  });
  return fetch(`${standin.google}/token`, {
    method: 'POST',
    headers: { 'content-type': 'application/x-www-form-urlencoded' },
    body: form,
  }).then(async (answer) => ({ status: answer.status, body: await answer.json() }));
}

describe("Google's side", () => {
  test('the S256 challenge of the RFC 7636 example verifier', () => {
    assert.equal(codeChallenge(RFC_VERIFIER), RFC_CHALLENGE);
  });

  const badRequests = [
    { name: 'an unknown client', overrides: { client_id: 'someone-else.apps.googleusercontent.com' } },
    { name: 'a redirect to another scheme', overrides: { redirect_uri: 'https://example.test/callback' } },
    { name: 'the implicit flow', overrides: { response_type: 'token' } },
    { name: 'the plain challenge method', overrides: { code_challenge_method: 'plain' } },
    { name: 'no code challenge', overrides: { code_challenge: null } },
  ];
  for (const c of badRequests) {
    test(`the chooser refuses ${c.name}`, async () => {
      const page = await standin.get(`/o/oauth2/v2/auth?${authQuery(c.overrides)}`, { base: standin.google });
      assert.equal(page.status, 400);
      assert.doesNotMatch(page.text, /id="account"/);
    });
  }

  test('Cancel leads back with access_denied and the state', async () => {
    const callback = await choose('cancel');
    assert.equal(callback.get('error'), 'access_denied');
    assert.equal(callback.get('state'), 'state-1');
    assert.equal(callback.get('code'), null);
  });

  const exchanges = [
    { name: 'the right verifier', fields: {}, status: 200 },
    { name: 'another verifier', fields: { code_verifier: 'A'.repeat(43) }, status: 400 },
    { name: 'a verifier too short to be one', fields: { code_verifier: 'short' }, status: 400 },
    { name: 'another redirect URI', fields: { redirect_uri: 'com.example.app:/oauthredirect' }, status: 400 },
    { name: 'another client', fields: { client_id: 'x.apps.googleusercontent.com' }, status: 400 },
    { name: 'another grant type', fields: { grant_type: 'refresh_token' }, status: 400 },
  ];
  for (const c of exchanges) {
    test(`a code exchanged with ${c.name}: ${c.status}, and never again`, async () => {
      const callback = await choose();
      const code = callback.get('code');
      assert.equal(callback.get('state'), 'state-1');
      secrets.push(code);
      const first = await exchange({ code, ...c.fields });
      assert.equal(first.status, c.status);
      if (c.status === 200) {
        assert.deepEqual(Object.keys(first.body).sort(), ['access_token', 'expires_in', 'id_token', 'scope', 'token_type']);
        assert.equal(first.body.token_type, 'Bearer');
        const claims = jwtPayload(first.body.id_token);
        assert.equal(claims.email, 'ada@example.test');
        assert.equal(claims.aud, CLIENT_ID);
        secrets.push(first.body.id_token, first.body.access_token);
      } else {
        assert.equal(first.body.error, 'invalid_grant');
      }
      // Whatever the first exchange gave, the code is spent.
      const again = await exchange({ code });
      assert.equal(again.status, 400);
      assert.equal(again.body.error, 'invalid_grant');
    });
  }

  const tokenSwitches = [
    { token: 'no-id-token', status: 200, check: (text) => assert.equal('id_token' in JSON.parse(text), false) },
    { token: 'html', status: 200, check: (text) => assert.match(text, /^<!doctype html>/) },
    { token: 'empty', status: 200, check: (text) => assert.equal(text, '') },
    { token: 'fail', status: 500, check: (text) => assert.equal(JSON.parse(text).error, 'internal_failure') },
  ];
  for (const c of tokenSwitches) {
    test(`the token endpoint switched to ${c.token}`, async () => {
      const code = (await choose()).get('code');
      await standin.setSwitches({ token: c.token });
      const answer = await fetch(`${standin.google}/token`, {
        method: 'POST',
        body: new URLSearchParams({ client_id: CLIENT_ID, redirect_uri: REDIRECT_URI, grant_type: 'authorization_code', code_verifier: RFC_VERIFIER, code }),
      });
      await standin.reset();
      assert.equal(answer.status, c.status);
      c.check(await answer.text());
    });
  }

  test('the chooser switched to hand back another state', async () => {
    await standin.setSwitches({ chooser: 'wrong-state' });
    const callback = await choose();
    await standin.reset();
    assert.notEqual(callback.get('state'), 'state-1');
    assert.ok(callback.get('code'));
  });

  test("the ID token signs in to the Authentication emulator as the seeded person", async () => {
    const code = (await choose()).get('code');
    const tokens = await exchange({ code });
    const signedIn = await standin.post('/identitytoolkit.googleapis.com/v1/accounts:signInWithIdp?key=k', {
      postBody: new URLSearchParams({ id_token: tokens.body.id_token, access_token: tokens.body.access_token, providerId: 'google.com' }).toString(),
      requestUri: standin.origin,
      returnSecureToken: true,
    });
    assert.equal(signedIn.status, 200);
    assert.equal(signedIn.body.localId, 'AdaLovelace00000000000000001');
  });
});

/** The identity a page defines, read from its inline script. */
function identityOf(html) {
  const match = /window\.__VESSARO_BROWSER__ = Object\.freeze\((.*?)\);\n/.exec(html);
  return JSON.parse(match[1]);
}

function sessionCookie(answer) {
  const cookie = answer.headers.get('set-cookie') ?? '';
  assert.match(cookie, /HttpOnly/);
  assert.match(cookie, /SameSite=Lax/);
  return cookie.split(';')[0];
}

describe('hand-off to the pages', () => {
  test('a signed-out page says so and carries the hand-off landing', async () => {
    const page = await standin.get('/me');
    assert.deepEqual(identityOf(page.text), { signedIn: false });
    assert.match(page.text, /vessaro-session/);
    assert.match(page.headers.get('content-security-policy'), /script-src 'nonce-/);
  });

  const handOffs = [
    { name: 'a token from createAuthHandoffToken', token: 'callable', status: 200 },
    { name: "a signed-in page's sessionToken", token: 'page', status: 200 },
    { name: 'a custom token of the right shape that this service did not mint', token: 'forged', status: 403 },
    { name: 'an ID token of the right person', token: 'id', status: 403 },
    { name: 'an empty token', token: '', status: 403 },
    { name: 'no token at all', token: null, status: 403 },
  ];
  for (const c of handOffs) {
    test(`the hand-off takes ${c.name}: ${c.status}`, async () => {
      const idToken = await standin.idToken();
      let token = c.token;
      if (c.token === 'callable') {
        const minted = await standin.post('/demo-vessaro/us-central1/createAuthHandoffToken', { data: {} }, { headers: bearer(idToken) });
        token = minted.body.result.token;
      } else if (c.token === 'page') {
        const login = await fetch(`${standin.origin}/login/provider`, {
          method: 'POST', body: new URLSearchParams({ provider: 'apple' }), redirect: 'manual',
        });
        const me = await standin.get('/me', { headers: { cookie: sessionCookie(login) } });
        token = identityOf(me.text).sessionToken;
      } else if (c.token === 'forged') {
        token = mintCustomToken('AdaLovelace00000000000000001');
      } else if (c.token === 'id') {
        token = idToken;
      }
      if (token) secrets.push(token);
      const answer = await standin.post('/__handoff', c.token === null ? {} : { token });
      assert.equal(answer.status, c.status);
      if (c.status === 200) {
        const me = await standin.get('/me', { headers: { cookie: sessionCookie(answer) } });
        const identity = identityOf(me.text);
        assert.equal(identity.signedIn, true);
        assert.equal(identity.name, 'Ada Lovelace');
        assert.equal(identity.sessionToken, token);
        assert.doesNotMatch(me.text, /vessaro-session/);
      } else {
        assert.equal(answer.headers.get('set-cookie'), null);
      }
    });
  }

  test('a signed-in identity has every member, today\'s agenda and a served avatar', async () => {
    const login = await fetch(`${standin.origin}/login/provider`, {
      method: 'POST', body: new URLSearchParams({ provider: 'microsoft' }), redirect: 'manual',
    });
    await standin.post('/__stand-in/profile', { mood: 'reef', mode: 'light' });
    const identity = identityOf((await standin.get('/notes', { headers: { cookie: sessionCookie(login) } })).text);
    for (const member of ['name', 'avatarUrl', 'mood', 'mode', 'email', 'phone', 'addressLine1', 'addressLine2', 'city', 'region', 'postalCode', 'country', 'organization', 'sessionToken']) {
      assert.equal(typeof identity[member], 'string', member);
    }
    assert.equal(identity.mood, 'reef');
    assert.equal(identity.mode, 'light');
    const today = identity.agenda[1].startsAt.slice(0, 10);
    assert.equal(identity.agenda.filter((item) => item.allDay).length, 1);
    for (const item of identity.agenda) {
      assert.match(item.startsAt, /^\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d[+-]\d\d:\d\d$/);
      assert.equal(item.startsAt.slice(0, 10), today);
    }
    const avatar = await standin.get(new URL(identity.avatarUrl).pathname);
    assert.equal(avatar.status, 200);
    assert.match(avatar.headers.get('content-type'), /^image\/svg\+xml/);
    await standin.reset();
  });
});

describe('the switches and the messages they lead to', () => {
  const signIn = (email, password = 'correct horse') =>
    standin.post('/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=k', { email, password, returnSecureToken: true });
  const cases = [
    { name: 'a wrong password', switches: {}, act: () => signIn('ada@example.test', 'wrong'), error: 'INVALID_PASSWORD' },
    { name: 'the disabled account', switches: {}, act: () => signIn('gone@example.test'), error: 'USER_DISABLED' },
    { name: 'a domain without a dot', switches: {}, act: () => signIn('ada@example'), error: 'INVALID_EMAIL' },
    { name: 'throttled sign-in', switches: { signIn: 'throttle' }, act: () => signIn('ada@example.test'), error: 'TOO_MANY_ATTEMPTS_TRY_LATER' },
    { name: 'failing sign-in', switches: { signIn: 'fail' }, act: () => signIn('ada@example.test'), status: 500, message: 'INTERNAL_ERROR' },
    {
      name: 'throttled password reset', switches: { passwordReset: 'throttle' },
      act: () => standin.post('/identitytoolkit.googleapis.com/v1/accounts:sendOobCode?key=k', { requestType: 'PASSWORD_RESET', email: 'ada@example.test' }),
      error: 'TOO_MANY_ATTEMPTS_TRY_LATER',
    },
    {
      name: 'failing callables', switches: { callables: 'fail' },
      act: () => standin.post('/demo-vessaro/us-central1/findLoginEmail', { data: { value: 'ada.personal@example.test' } }),
      status: 500, callable: 'INTERNAL',
    },
    {
      name: 'Firestore down', switches: { firestore: 'down' },
      act: async () => standin.post('/v1/projects/demo-vessaro/databases/(default)/documents:batchGet', { documents: [] }, { headers: bearer(await standin.idToken()) }),
      status: 503, rest: 'UNAVAILABLE',
    },
  ];
  for (const c of cases) {
    test(`${c.name}`, async () => {
      assert.equal((await standin.setSwitches(c.switches)).status, 200);
      const answer = await c.act();
      await standin.reset();
      if (c.error) {
        assert.equal(answer.status, 400);
        assert.equal(answer.body.error.message.split(' ')[0], c.error);
      } else if (c.message) {
        assert.equal(answer.status, c.status);
        assert.equal(answer.body.error.message, c.message);
      } else {
        assert.equal(answer.status, c.status);
        assert.equal(answer.body.error.status, c.callable ?? c.rest);
      }
    });
  }

  test('the alias finds its primary email, anything else finds none', async () => {
    const find = (value) => standin.post('/demo-vessaro/us-central1/findLoginEmail', { data: { value } });
    assert.deepEqual((await find(' Ada.Personal@example.test ')).body, { result: { primaryEmail: 'ada@example.test' } });
    assert.deepEqual((await find('nobody@example.test')).body, { result: { primaryEmail: null } });
  });

  test('the next sign-in connection is dropped once, then sign-in works again', async () => {
    await standin.setSwitches({ signIn: 'drop-next' });
    await assert.rejects(signIn('ada@example.test'));
    assert.equal((await signIn('ada@example.test')).status, 200);
  });

  test('an unknown switch or value is refused', async () => {
    assert.equal((await standin.setSwitches({ firestore: 'sideways' })).status, 400);
    assert.equal((await standin.setSwitches({ nonsense: true })).status, 400);
  });
});

test('no code, token or verifier reaches the log', async () => {
  const log = (await standin.get('/log')).text + standin.stderr();
  assert.ok(secrets.length > 5);
  for (const secret of [...secrets, RFC_VERIFIER]) {
    assert.equal(log.includes(secret), false, 'a secret was logged');
    assert.equal(log.includes(encodeURIComponent(secret)), false, 'a secret was logged');
  }
});

/** Runs a page's inline scripts in a bare context: its elements, listeners and navigations. */
async function runPage(pathname, { bridge, session, cookie } = {}) {
  const page = await standin.get(pathname, { headers: cookie ? { cookie } : {} });
  const scripts = [...page.text.matchAll(/<script nonce="[^"]+">([\s\S]*?)<\/script>/g)].map((m) => m[1]);
  const elements = new Map();
  const element = (id) => {
    if (!elements.has(id)) {
      elements.set(id, { textContent: '', handlers: {}, addEventListener(type, f) { this.handlers[type] = f; } });
    }
    return elements.get(id);
  };
  const seen = { ready: null, windowHandlers: {}, assigned: null, reloaded: false, cookie: null, posts: [] };
  const window = {
    __VESSARO_OAUTH__: bridge,
    __VESSARO_SESSION__: session,
    addEventListener(type, f) { seen.windowHandlers[type] = f; },
  };
  const context = vm.createContext({
    window,
    document: { getElementById: element, addEventListener(type, f) { if (type === 'DOMContentLoaded') seen.ready = f; } },
    location: { reload() { seen.reloaded = true; }, assign(url) { seen.assigned = url; } },
    crypto: globalThis.crypto, TextEncoder, URLSearchParams, btoa,
    fetch: async (path, init) => {
      seen.posts.push(path);
      const answer = await fetch(new URL(path, standin.origin), init);
      seen.cookie = answer.headers.get('set-cookie')?.split(';')[0] ?? seen.cookie;
      return answer;
    },
  });
  for (const script of scripts) {
    vm.runInContext(script, context);
  }
  seen.ready?.();
  return { seen, element, window, context };
}

/** The tab's sign-in bridge, going through the chooser as a person would. */
const bridgeChoosing = (button) => ({
  async request(authUrl, scheme) {
    assert.equal(scheme, 'com.googleusercontent.apps.000000000000-vessaro-dev');
    assert.ok(authUrl.startsWith(`${standin.google}/o/oauth2/v2/auth?`));
    const chooser = await (await fetch(authUrl)).text();
    const href = new RegExp(`id="${button}" href="([^"]+)"`).exec(chooser)[1].replaceAll('&amp;', '&');
    const chosen = await fetch(new URL(href, authUrl), { redirect: 'manual' });
    return chosen.headers.get('location');
  },
});

describe("the login page's Google button", () => {
  const cases = [
    { name: 'an account chosen', bridge: bridgeChoosing('account'), switches: {}, result: 'Signed in as Ada Lovelace.', signedIn: true },
    { name: 'Cancel in the chooser', bridge: bridgeChoosing('cancel'), switches: {}, result: 'Google sign-in was cancelled.' },
    { name: 'the sign-in window closed', bridge: { request: async () => null }, switches: {}, result: 'Google sign-in was cancelled.' },
    { name: 'a changed state', bridge: bridgeChoosing('account'), switches: { chooser: 'wrong-state' }, result: 'Google sign-in could not be verified.' },
    { name: 'a failing token endpoint', bridge: bridgeChoosing('account'), switches: { token: 'fail' }, result: 'Google sign-in could not be completed.' },
    { name: 'no bridge (another browser)', bridge: undefined, switches: {}, result: 'Google sign-in needs the Vessaro browser.' },
  ];
  for (const c of cases) {
    test(`${c.name}: "${c.result}"`, async () => {
      await standin.setSwitches(c.switches);
      try {
        const { seen, element } = await runPage('/login', { bridge: c.bridge });
        await element('google').handlers.click();
        assert.equal(element('google-result').textContent, c.result);
        assert.equal(seen.assigned, c.signedIn ? '/me' : null);
        if (c.signedIn) {
          const me = await standin.get('/me', { headers: { cookie: seen.cookie } });
          assert.equal(identityOf(me.text).email, 'ada@example.test');
        }
      } finally {
        await standin.reset();
      }
    });
  }
});

test("a signed-out page's landing hands a minted token over and reloads signed in", async () => {
  const minted = await standin.post('/demo-vessaro/us-central1/createAuthHandoffToken', { data: {} }, { headers: bearer(await standin.idToken()) });
  const token = minted.body.result.token;
  secrets.push(token);
  // Provisioned after the page loaded: the tab content script sets the global and fires the event.
  const { seen, window } = await runPage('/files');
  assert.equal(seen.reloaded, false);
  window.__VESSARO_SESSION__ = token;
  await seen.windowHandlers['vessaro-session']();
  assert.equal(seen.reloaded, true);
  const files = await standin.get('/files', { headers: { cookie: seen.cookie } });
  assert.equal(identityOf(files.text).signedIn, true);
  // A token it did not mint: no reload, still signed out.
  const forged = await runPage('/files');
  forged.window.__VESSARO_SESSION__ = mintCustomToken('AdaLovelace00000000000000001');
  await forged.seen.windowHandlers['vessaro-session']();
  assert.deepEqual(forged.seen.posts, ['/__handoff']);
  assert.equal(forged.seen.reloaded, false);
  assert.equal(forged.seen.cookie, null);
});
