// Small HTTP helpers shared by every handler: answers, bounded bodies, CORS for the chrome,
// cookies and HTML escaping.

import crypto from 'node:crypto';

export const APP_ORIGIN = 'vessaro://app';
export const MAX_BODY = 1024 * 1024;

export function send(response, status, headers, body) {
  if (response.headersSent || response.destroyed) {
    return;
  }
  response.writeHead(status, { 'cache-control': 'no-store', ...headers });
  response.end(body);
}

export function sendJson(response, status, value, headers = {}) {
  send(response, status, { 'content-type': 'application/json; charset=utf-8', ...headers }, JSON.stringify(value));
}

export function sendText(response, status, text) {
  send(response, status, { 'content-type': 'text/plain; charset=utf-8' }, text);
}

/** The request body as text, at most MAX_BODY bytes; null when it is longer or broken. */
export function readBody(request) {
  return new Promise((resolve) => {
    const chunks = [];
    let size = 0;
    let done = false;
    const finish = (value) => {
      if (!done) {
        done = true;
        resolve(value);
      }
    };
    request.on('data', (chunk) => {
      size += chunk.length;
      if (size > MAX_BODY) {
        finish(null);
        request.resume();
        return;
      }
      chunks.push(chunk);
    });
    request.on('end', () => finish(Buffer.concat(chunks).toString('utf8')));
    request.on('error', () => finish(null));
    request.on('close', () => finish(size > MAX_BODY ? null : Buffer.concat(chunks).toString('utf8')));
  });
}

/** The JSON body, or undefined when it is missing, too long or not JSON. */
export async function readJson(request) {
  const text = await readBody(request);
  if (text === null) {
    return undefined;
  }
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

export async function readForm(request) {
  const text = await readBody(request);
  return text === null ? null : new URLSearchParams(text);
}

const HEADER_LIST = /^[A-Za-z0-9!#$%&'*+.^_`|~-]+(\s*,\s*[A-Za-z0-9!#$%&'*+.^_`|~-]+)*$/;

/** CORS headers for an answer to the chrome (none for any other origin). */
export function corsHeaders(request) {
  if (request.headers.origin !== APP_ORIGIN) {
    return {};
  }
  return {
    'access-control-allow-origin': APP_ORIGIN,
    'access-control-allow-credentials': 'true',
    'access-control-expose-headers': 'content-type, date',
    vary: 'Origin',
  };
}

/** Answers a preflight: every method the clients use, and the headers asked for. */
export function answerPreflight(request, response) {
  const headers = { ...corsHeaders(request), 'access-control-max-age': '600' };
  if (headers['access-control-allow-origin']) {
    headers['access-control-allow-methods'] = 'GET, POST, PUT, PATCH, DELETE, OPTIONS';
    const asked = String(request.headers['access-control-request-headers'] ?? '').slice(0, 2000);
    headers['access-control-allow-headers'] = HEADER_LIST.test(asked) ? asked : 'authorization, content-type';
  }
  send(response, 204, headers, '');
}

export function escapeHtml(text) {
  return String(text).replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

export function parseCookies(request) {
  const cookies = new Map();
  for (const part of String(request.headers.cookie ?? '').slice(0, 8192).split(';')) {
    const at = part.indexOf('=');
    if (at > 0) {
      cookies.set(part.slice(0, at).trim(), part.slice(at + 1).trim());
    }
  }
  return cookies;
}

export function randomToken(bytes = 32) {
  return crypto.randomBytes(bytes).toString('base64url');
}
