// Cloud Firestore's REST surface as the web client speaks it to an emulator: documents:batchGet
// and documents:commit, kept in memory. Only documents under users/{uid} of the caller's ID
// token are readable or writable.

import { corsHeaders, readJson, sendJson } from './http.mjs';
import { switches } from './switches.mjs';
import { bearerUid, PROJECT } from './tokens.mjs';

const DATABASE = `projects/${PROJECT}/databases/(default)`;
const ROOT = `${DATABASE}/documents/`;
const RPC = new RegExp(`^/v1/${DATABASE.replace(/[()]/g, '\\$&')}/documents:(batchGet|commit)$`);
const MAX_DEPTH = 20;
const MAX_DOCUMENTS = 500;

/** name (users/UID/...) -> {fields, createTime, updateTime} */
const store = new Map();
/** Answers held open while Firestore "hangs"; ended on reset. */
const hanging = new Set();

export function resetFirestore() {
  store.clear();
  for (const response of hanging) {
    response.destroy();
  }
  hanging.clear();
}

export function isFirestorePath(pathname) {
  return RPC.test(safeDecode(pathname));
}

function safeDecode(text) {
  try {
    return decodeURIComponent(text);
  } catch {
    return text;
  }
}

function now() {
  return new Date().toISOString().replace(/Z$/, '000Z');
}

class RestError extends Error {
  constructor(code, status, message) {
    super(message);
    this.code = code;
    this.status = status;
  }
}

const invalid = (message) => new RestError(400, 'INVALID_ARGUMENT', message);

function fail(request, response, error) {
  sendJson(
    response,
    error.code,
    { error: { code: error.code, message: error.message, status: error.status } },
    corsHeaders(request),
  );
}

/** Checks one encoded value; returns it unchanged (integers normalised to text). */
export function checkValue(value, depth = 0) {
  if (depth > MAX_DEPTH) {
    throw invalid('value nested too deeply');
  }
  if (!value || typeof value !== 'object' || Array.isArray(value)) {
    throw invalid('a value must be an object');
  }
  const keys = Object.keys(value);
  if (keys.length !== 1) {
    throw invalid('a value must have exactly one kind');
  }
  const [kind] = keys;
  const inner = value[kind];
  switch (kind) {
    case 'stringValue':
    case 'bytesValue':
    case 'referenceValue':
      if (typeof inner !== 'string') throw invalid(`${kind} must be a string`);
      return value;
    case 'integerValue':
      if (!((typeof inner === 'string' && /^-?\d{1,19}$/.test(inner)) || Number.isSafeInteger(inner))) {
        throw invalid('integerValue must be an integer');
      }
      return { integerValue: String(inner) };
    case 'doubleValue':
      if (typeof inner !== 'number' && !['NaN', 'Infinity', '-Infinity'].includes(inner)) {
        throw invalid('doubleValue must be a number');
      }
      return value;
    case 'booleanValue':
      if (typeof inner !== 'boolean') throw invalid('booleanValue must be a boolean');
      return value;
    case 'nullValue':
      if (inner !== null && inner !== 'NULL_VALUE') throw invalid('nullValue must be null');
      return { nullValue: null };
    case 'timestampValue':
      if (typeof inner !== 'string' || Number.isNaN(Date.parse(inner))) {
        throw invalid('timestampValue must be an RFC 3339 time');
      }
      return value;
    case 'geoPointValue':
      if (!inner || typeof inner !== 'object') throw invalid('geoPointValue must be an object');
      return value;
    case 'mapValue':
      if (!inner || typeof inner !== 'object' || Array.isArray(inner)) throw invalid('mapValue must be an object');
      return { mapValue: { fields: checkFields(inner.fields ?? {}, depth + 1) } };
    case 'arrayValue':
      if (!inner || typeof inner !== 'object') throw invalid('arrayValue must be an object');
      if (inner.values !== undefined && !Array.isArray(inner.values)) throw invalid('arrayValue.values must be a list');
      return { arrayValue: { values: (inner.values ?? []).map((v) => checkValue(v, depth + 1)) } };
    default:
      throw invalid(`unknown value kind ${JSON.stringify(kind.slice(0, 40))}`);
  }
}

function checkFields(fields, depth = 0) {
  if (!fields || typeof fields !== 'object' || Array.isArray(fields)) {
    throw invalid('fields must be an object');
  }
  const out = {};
  for (const [name, value] of Object.entries(fields)) {
    out[name] = checkValue(value, depth);
  }
  return out;
}

/** Splits a field path ("a.b", "`x.y`.z") into its segments. */
export function parseFieldPath(text) {
  if (typeof text !== 'string' || text === '' || text.length > 1500) {
    throw invalid('bad field path');
  }
  const segments = [];
  let at = 0;
  while (at < text.length) {
    let segment = '';
    if (text[at] === '`') {
      at += 1;
      while (at < text.length && text[at] !== '`') {
        if (text[at] === '\\' && at + 1 < text.length) at += 1;
        segment += text[at];
        at += 1;
      }
      if (text[at] !== '`') throw invalid('unterminated quoted field name');
      at += 1;
    } else {
      const match = /^[A-Za-z_][A-Za-z_0-9]*/.exec(text.slice(at));
      if (!match) throw invalid(`bad field path ${JSON.stringify(text.slice(0, 100))}`);
      segment = match[0];
      at += segment.length;
    }
    if (segment === '') throw invalid('empty field name');
    segments.push(segment);
    if (at < text.length) {
      if (text[at] !== '.') throw invalid('bad field path');
      at += 1;
      if (at === text.length) throw invalid('bad field path');
    }
  }
  return segments;
}

function lookup(fields, segments) {
  let current = { mapValue: { fields } };
  for (const segment of segments) {
    const map = current?.mapValue?.fields;
    if (!map || !Object.hasOwn(map, segment)) {
      return undefined;
    }
    current = map[segment];
  }
  return current;
}

function assign(fields, segments, value) {
  let map = fields;
  for (const segment of segments.slice(0, -1)) {
    if (!map[segment]?.mapValue) {
      map[segment] = { mapValue: { fields: {} } };
    }
    map[segment].mapValue.fields ??= {};
    map = map[segment].mapValue.fields;
  }
  const last = segments[segments.length - 1];
  if (value === undefined) {
    delete map[last];
  } else {
    map[last] = value;
  }
}

/** The fields after an update: all of them replaced, or only the masked paths merged. */
export function mergeFields(existing, update, mask) {
  if (!mask) {
    return structuredClone(update);
  }
  const result = structuredClone(existing ?? {});
  for (const path of mask) {
    const segments = parseFieldPath(path);
    const value = lookup(update, segments);
    assign(result, segments, value === undefined ? undefined : structuredClone(value));
  }
  return result;
}

/** The stored path of a document name the caller `uid` may touch. */
function ownPath(name, uid) {
  if (typeof name !== 'string' || !name.startsWith(ROOT) || name.length > 6000) {
    throw invalid('bad document name');
  }
  const segments = name.slice(ROOT.length).split('/');
  if (segments.length < 2 || segments.length % 2 !== 0 || segments.some((s) => s === '')) {
    throw invalid('bad document name');
  }
  if (segments[0] !== 'users' || segments[1] !== uid) {
    throw new RestError(403, 'PERMISSION_DENIED', 'Missing or insufficient permissions.');
  }
  return segments.join('/');
}

function documentOf(path, doc) {
  return { name: ROOT + path, fields: doc.fields, createTime: doc.createTime, updateTime: doc.updateTime };
}

function batchGet(body, uid) {
  const names = body?.documents;
  if (!Array.isArray(names) || names.length > MAX_DOCUMENTS) {
    throw invalid('documents must be a list');
  }
  const paths = names.map((name) => ownPath(name, uid));
  const readTime = now();
  return paths.map((path, n) => {
    const doc = store.get(path);
    return doc ? { found: documentOf(path, doc), readTime } : { missing: names[n], readTime };
  });
}

function commit(body, uid) {
  const writes = body?.writes;
  if (!Array.isArray(writes) || writes.length > MAX_DOCUMENTS) {
    throw invalid('writes must be a list');
  }
  // Check everything first, so that a commit applies whole or not at all.
  const planned = writes.map((write) => {
    if (!write || typeof write !== 'object') throw invalid('bad write');
    if (write.transform || write.updateTransforms) throw invalid('field transforms are not supported here');
    let path;
    let fields = null;
    if (write.update) {
      path = ownPath(write.update.name, uid);
      fields = checkFields(write.update.fields ?? {});
    } else if (typeof write.delete === 'string') {
      path = ownPath(write.delete, uid);
    } else {
      throw invalid('a write needs update or delete');
    }
    const mask = write.updateMask?.fieldPaths;
    if (mask !== undefined && (!Array.isArray(mask) || mask.length > 1000)) throw invalid('bad update mask');
    if (mask) mask.forEach(parseFieldPath);
    const existing = store.get(path);
    const precondition = write.currentDocument;
    if (precondition && typeof precondition.exists === 'boolean') {
      if (precondition.exists && !existing) throw new RestError(404, 'NOT_FOUND', `No document to update: ${ROOT + path}`);
      if (!precondition.exists && existing) throw new RestError(409, 'ALREADY_EXISTS', `Document already exists: ${ROOT + path}`);
    }
    if (precondition?.updateTime && existing?.updateTime !== precondition.updateTime) {
      throw new RestError(400, 'FAILED_PRECONDITION', 'the stored version differs');
    }
    return { path, fields, mask };
  });
  const commitTime = now();
  for (const { path, fields, mask } of planned) {
    if (fields === null) {
      store.delete(path);
      continue;
    }
    const existing = store.get(path);
    store.set(path, {
      fields: mergeFields(existing?.fields, fields, mask),
      createTime: existing?.createTime ?? commitTime,
      updateTime: commitTime,
    });
  }
  return { writeResults: planned.map(() => ({ updateTime: commitTime })), commitTime };
}

export async function handleFirestore(request, response, url) {
  if (switches.firestore === 'hang') {
    hanging.add(response);
    response.on('close', () => hanging.delete(response));
    request.resume();
    return;
  }
  if (switches.firestore === 'down') {
    request.resume();
    fail(request, response, new RestError(503, 'UNAVAILABLE', 'The service is currently unavailable.'));
    return;
  }
  if (request.method !== 'POST') {
    fail(request, response, new RestError(405, 'INVALID_ARGUMENT', 'POST only'));
    return;
  }
  const uid = bearerUid(request);
  const body = await readJson(request);
  try {
    if (!uid) {
      throw new RestError(403, 'PERMISSION_DENIED', 'Missing or insufficient permissions.');
    }
    if (body === undefined) {
      throw invalid('the body must be JSON');
    }
    const rpc = RPC.exec(safeDecode(url.pathname))[1];
    sendJson(response, 200, rpc === 'batchGet' ? batchGet(body, uid) : commit(body, uid), corsHeaders(request));
  } catch (error) {
    if (!(error instanceof RestError)) throw error;
    fail(request, response, error);
  }
}

/** Plain JSON of encoded fields (integers as numbers when safe), for the inspection path. */
export function plainValue(value) {
  const [kind] = Object.keys(value);
  const inner = value[kind];
  switch (kind) {
    case 'integerValue': {
      const n = Number(inner);
      return Number.isSafeInteger(n) ? n : inner;
    }
    case 'nullValue':
      return null;
    case 'mapValue':
      return plainFields(inner.fields ?? {});
    case 'arrayValue':
      return (inner.values ?? []).map(plainValue);
    default:
      return inner;
  }
}

export function plainFields(fields) {
  return Object.fromEntries(Object.entries(fields).map(([k, v]) => [k, plainValue(v)]));
}

/** GET /__stand-in/firestore?path=users/UID/...: the stored document, plain and encoded. */
export function inspectDocument(response, path) {
  const doc = store.get(String(path ?? ''));
  if (!doc) {
    sendJson(response, 404, { missing: String(path ?? '').slice(0, 6000) });
    return;
  }
  sendJson(response, 200, { found: documentOf(path, doc), data: plainFields(doc.fields) });
}
