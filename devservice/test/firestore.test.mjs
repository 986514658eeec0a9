// Firestore's REST surface: the caller's own users/{uid} only, and commits that merge by mask.

import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';

import { mergeFields } from '../firestore.mjs';
import { bearer, startStandin } from '../standin-harness.mjs';
import { unsignedJwt } from '../tokens.mjs';

const ADA = 'AdaLovelace00000000000000001';
const DB = '/v1/projects/demo-vessaro/databases/(default)/documents';
const name = (path) => `projects/demo-vessaro/databases/(default)/documents/${path}`;
const str = (s) => ({ stringValue: s });
const int = (n) => ({ integerValue: String(n) });
const map = (fields) => ({ mapValue: { fields } });

describe('update-mask merge', () => {
  const stored = {
    session: map({ tabs: int(3), activeIndex: int(1) }),
    saved: { arrayValue: { values: [str('https://old.test/')] } },
    updatedAt: int(1),
    untouched: str('kept'),
  };
  const cases = [
    {
      name: 'masked top-level fields are replaced, others kept',
      update: { saved: { arrayValue: { values: [] } }, updatedAt: int(2) },
      mask: ['saved', 'updatedAt'],
      expect: { ...stored, saved: { arrayValue: { values: [] } }, updatedAt: int(2) },
    },
    {
      name: 'a masked path missing from the update is deleted; a nested path merges inside its map',
      update: { session: map({ activeIndex: int(0) }) },
      mask: ['session.activeIndex', 'untouched'],
      expect: { session: map({ tabs: int(3), activeIndex: int(0) }), saved: stored.saved, updatedAt: int(1) },
    },
    {
      name: 'a quoted segment names a field with a dot in it; fields outside the mask are ignored',
      update: { 'a.b': str('x'), ignored: str('no') },
      mask: ['`a.b`'],
      expect: { ...stored, 'a.b': str('x') },
    },
    {
      name: 'without a mask the whole document is replaced',
      update: { only: str('this') },
      mask: undefined,
      expect: { only: str('this') },
    },
  ];
  for (const c of cases) {
    test(c.name, () => {
      assert.deepEqual(mergeFields(stored, c.update, c.mask), c.expect);
    });
  }
});

describe('the REST surface', () => {
  let standin;
  let ada;
  let other;
  before(async () => {
    standin = await startStandin();
    ada = await standin.idToken();
    // A second person, created by a custom-token sign-in through the emulator.
    const signedIn = await standin.post('/identitytoolkit.googleapis.com/v1/accounts:signInWithCustomToken?key=k', {
      token: unsignedJwt({
        aud: 'https://identitytoolkit.googleapis.com/google.identity.identitytoolkit.v1.IdentityToolkit',
        uid: 'SomeoneElse',
      }),
      returnSecureToken: true,
    });
    other = signedIn.body.idToken;
    assert.ok(ada && other);
  });
  after(() => standin?.stop());

  test('a commit with a mask merges into the stored document, as batchGet then shows', async () => {
    const doc = name(`users/${ADA}/browserSession/state`);
    const first = await standin.post(`${DB}:commit`, {
      writes: [{ update: { name: doc, fields: { session: { nullValue: null }, saved: { arrayValue: {} }, updatedAt: int(10) } } }],
    }, { headers: bearer(ada) });
    assert.equal(first.status, 200);
    assert.equal(first.body.writeResults.length, 1);
    assert.match(first.body.commitTime, /^\d{4}-\d\d-\d\dT/);
    const second = await standin.post(`${DB}:commit`, {
      writes: [{
        update: { name: doc, fields: { saved: { arrayValue: { values: [map({ url: str('https://a.test/'), savedAt: { doubleValue: 1.5 } })] } }, updatedAt: int(11) } },
        updateMask: { fieldPaths: ['saved', 'updatedAt'] },
      }],
    }, { headers: bearer(ada) });
    assert.equal(second.status, 200);
    const read = await standin.post(`${DB}:batchGet`, { documents: [doc, name(`users/${ADA}/browserSession/none`)] }, { headers: bearer(ada) });
    assert.equal(read.status, 200);
    assert.equal(read.body[0].found.name, doc);
    assert.deepEqual(read.body[0].found.fields, {
      session: { nullValue: null },
      saved: { arrayValue: { values: [map({ url: str('https://a.test/'), savedAt: { doubleValue: 1.5 } })] } },
      updatedAt: int(11),
    });
    assert.equal(read.body[0].found.updateTime, second.body.commitTime);
    assert.deepEqual(Object.keys(read.body[1]).sort(), ['missing', 'readTime']);
    const shown = await standin.get(`/__stand-in/firestore?path=users/${ADA}/browserSession/state`);
    assert.deepEqual(shown.body.data, { session: null, saved: [{ url: 'https://a.test/', savedAt: 1.5 }], updatedAt: 11 });
  });

  const refusals = [
    { who: 'no bearer token', token: null, path: `users/${ADA}/browserSession/refused` },
    { who: 'a token that is not an ID token', token: 'not-a-jwt', path: `users/${ADA}/browserSession/refused` },
    { who: "another person's document", token: 'other', path: `users/${ADA}/browserSession/refused` },
    { who: "a document beside the caller's own area", token: 'ada', path: `admins/${ADA}` },
    { who: "a look-alike uid", token: 'ada', path: `users/${ADA}x/browserDiagnostics/1` },
  ];
  for (const r of refusals) {
    test(`refused with PERMISSION_DENIED: ${r.who}`, async () => {
      const token = { ada, other, 'not-a-jwt': 'not-a-jwt' }[r.token];
      const headers = token ? bearer(token) : {};
      const get = await standin.post(`${DB}:batchGet`, { documents: [name(r.path)] }, { headers });
      const commit = await standin.post(`${DB}:commit`, { writes: [{ update: { name: name(r.path), fields: { x: int(1) } } }] }, { headers });
      for (const answer of [get, commit]) {
        assert.equal(answer.status, 403);
        assert.equal(answer.body.error.code, 403);
        assert.equal(answer.body.error.status, 'PERMISSION_DENIED');
      }
      const shown = await standin.get(`/__stand-in/firestore?path=${encodeURIComponent(r.path)}`);
      assert.equal(shown.status, 404);
    });
  }

  test('a commit with one refused write applies none of them', async () => {
    const own = name(`users/${ADA}/browserDiagnostics/7`);
    const answer = await standin.post(`${DB}:commit`, {
      writes: [
        { update: { name: own, fields: { kind: str('js_error') } } },
        { update: { name: name('users/SomeoneElse/browserDiagnostics/7'), fields: { kind: str('js_error') } } },
      ],
    }, { headers: bearer(ada) });
    assert.equal(answer.status, 403);
    assert.equal((await standin.get(`/__stand-in/firestore?path=users/${ADA}/browserDiagnostics/7`)).status, 404);
  });
});
