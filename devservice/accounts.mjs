// Who is who: the seeded people's profiles, the custom tokens the stand-in minted (the only
// ones it takes back at a hand-off), and the pages' web sessions.

import { randomToken } from './http.mjs';
import { mintCustomToken } from './tokens.mjs';

export const ADA_UID = 'AdaLovelace00000000000000001';
export const GONE_UID = 'GoneUser00000000000000000001';
export const GOOGLE_SUB = '100000000000000000001';

const SEEDED_PROFILES = {
  [ADA_UID]: {
    name: 'Ada Lovelace',
    email: 'ada@example.test',
    phone: '+44 20 7946 0018',
    addressLine1: '12 St James\u2019s Square',
    addressLine2: 'Flat 2',
    city: 'London',
    region: 'Greater London',
    postalCode: 'SW1Y 4JH',
    country: 'GB',
    organization: 'Analytical Engines Ltd',
    mood: 'space',
    mode: 'dark',
  },
};

/** Alias emails (lower case) and the primary email of their account. */
export const ALIASES = new Map([['ada.personal@example.test', 'ada@example.test']]);

const MAX_TOKENS = 10000;
const minted = new Map(); // token -> uid
const sessions = new Map(); // sid -> {uid, email, token}
const profileChanges = new Map(); // uid -> members set through /__stand-in/profile

export function resetAccounts() {
  minted.clear();
  sessions.clear();
  profileChanges.clear();
}

/** A new custom token for `uid`, remembered as minted here. */
export function mintFor(uid) {
  const token = mintCustomToken(uid);
  minted.set(token, uid);
  if (minted.size > MAX_TOKENS) {
    minted.delete(minted.keys().next().value);
  }
  return token;
}

/** The uid of a token this stand-in minted, else null. */
export function mintedUid(token) {
  return typeof token === 'string' ? (minted.get(token) ?? null) : null;
}

/** A new web session for `uid`; its session token is `token` (one minted here) or a new one. */
export function startSession(uid, email, token = null) {
  const sid = randomToken(32);
  sessions.set(sid, { uid, email: email ?? null, token: token ?? mintFor(uid) });
  if (sessions.size > MAX_TOKENS) {
    sessions.delete(sessions.keys().next().value);
  }
  return sid;
}

export function sessionOf(sid) {
  return typeof sid === 'string' ? (sessions.get(sid) ?? null) : null;
}

export function endSession(sid) {
  sessions.delete(sid);
}

export function profileOf(uid, email) {
  const base = SEEDED_PROFILES[uid] ?? {
    name: email ? email.split('@')[0] : 'Vessaro user',
    email: email ?? undefined,
    mood: 'vessaro',
    mode: 'light',
  };
  return { ...base, ...(profileChanges.get(uid) ?? {}) };
}

const PROFILE_MEMBERS = new Set([
  'name', 'email', 'phone', 'addressLine1', 'addressLine2', 'city', 'region', 'postalCode',
  'country', 'organization', 'mood', 'mode',
]);

/** Changes members of a person's profile (mood, mode, name...); an error text when refused. */
export function changeProfile(body) {
  if (!body || typeof body !== 'object' || Array.isArray(body)) {
    return 'expected a JSON object';
  }
  const uid = body.uid ?? ADA_UID;
  if (typeof uid !== 'string' || !/^[A-Za-z0-9_-]{1,128}$/.test(uid)) {
    return 'bad uid';
  }
  const changes = {};
  for (const [name, value] of Object.entries(body)) {
    if (name === 'uid') continue;
    if (!PROFILE_MEMBERS.has(name)) return `unknown profile member ${JSON.stringify(name.slice(0, 100))}`;
    if (value !== null && (typeof value !== 'string' || value.length > 500)) return `${name} must be a short string or null`;
    changes[name] = value ?? undefined;
  }
  profileChanges.set(uid, { ...(profileChanges.get(uid) ?? {}), ...changes });
  return null;
}

export function accountsState() {
  return { sessions: sessions.size, mintedTokens: minted.size, profileChanges: Object.fromEntries(profileChanges) };
}
