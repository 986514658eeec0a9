// The two callable functions the chrome uses, as the Functions emulator would serve them.

import { ALIASES, mintFor } from './accounts.mjs';
import { corsHeaders, readJson, sendJson } from './http.mjs';
import { switches } from './switches.mjs';
import { bearerUid, PROJECT } from './tokens.mjs';

const CALLABLE = new RegExp(`^/${PROJECT}/us-central1/([A-Za-z]+)$`);

export function isCallablePath(pathname) {
  return CALLABLE.test(pathname);
}

function callableError(request, response, httpStatus, status, message) {
  sendJson(response, httpStatus, { error: { status, message } }, corsHeaders(request));
}

const FUNCTIONS = {
  createAuthHandoffToken(data, uid) {
    if (!uid) {
      return [401, 'UNAUTHENTICATED', 'Sign in first.'];
    }
    return { token: mintFor(uid) };
  },
  findLoginEmail(data) {
    const value = data?.value;
    if (typeof value !== 'string' || value.length > 320) {
      return [400, 'INVALID_ARGUMENT', 'value must be an email address'];
    }
    return { primaryEmail: ALIASES.get(value.trim().toLowerCase()) ?? null };
  },
};

export async function handleCallable(request, response, url) {
  const name = CALLABLE.exec(url.pathname)[1];
  const body = await readJson(request);
  if (!Object.hasOwn(FUNCTIONS, name)) {
    callableError(request, response, 404, 'NOT_FOUND', `no function ${name.slice(0, 100)}`);
    return;
  }
  if (request.method !== 'POST' || !body || typeof body !== 'object' || !('data' in body)) {
    callableError(request, response, 400, 'INVALID_ARGUMENT', 'expected POST {"data": ...}');
    return;
  }
  if (switches.callables === 'fail') {
    callableError(request, response, 500, 'INTERNAL', 'INTERNAL');
    return;
  }
  const result = FUNCTIONS[name](body.data, bearerUid(request));
  if (Array.isArray(result)) {
    callableError(request, response, ...result);
    return;
  }
  sendJson(response, 200, { result }, corsHeaders(request));
}
