// A loopback stand-in for the Vessaro service and the account services behind it, for
// development and tests. devservice/README.md lists every path, seed and switch.
//
//   node devservice/main.mjs [--port N]      (port 0 or none: any free port)
//
// It listens on 127.0.0.1:N (the service, the Authentication emulator's REST paths, Firestore,
// the callables) and 127.0.0.2:N (Google's OAuth 2.0 endpoints), starts the Authentication
// emulator as a child, and once everything answers prints one JSON line on standard output:
//   {"origin":"http://127.0.0.1:N","google":"http://127.0.0.2:N","project":"demo-vessaro"}
// Every request is logged to standard error as one JSON line (paths only: no token, code or
// password ever goes into the log), and kept for GET /log.

import fs from 'node:fs';
import http from 'node:http';
import process from 'node:process';

import { accountsState, changeProfile, resetAccounts } from './accounts.mjs';
import { handleAuth, isAuthPath } from './auth.mjs';
import { handleCallable, isCallablePath } from './callables.mjs';
import { AuthEmulator } from './emulator.mjs';
import { handleFirestore, inspectDocument, isFirestorePath, resetFirestore } from './firestore.mjs';
import { handleGoogle, resetGoogle } from './google.mjs';
import { answerPreflight, corsHeaders, readJson, send, sendJson } from './http.mjs';
import { handlePage } from './pages.mjs';
import { suggestAnswer } from './suggest.mjs';
import { resetSwitches, setSwitches, switchChoices, switches } from './switches.mjs';
import { PROJECT } from './tokens.mjs';

function parsePort(argv) {
  const at = argv.indexOf('--port');
  if (at === -1) {
    return 0;
  }
  const port = Number(argv[at + 1]);
  if (!Number.isInteger(port) || port < 0 || port > 65535) {
    process.stderr.write('usage: node devservice/main.mjs [--port N]\n');
    process.exit(2);
  }
  return port;
}

const MAX_LOG = 1000;
const log = [];

function record(entry) {
  log.push(entry);
  if (log.length > MAX_LOG) {
    log.shift();
  }
  process.stderr.write(`${JSON.stringify(entry)}\n`);
}

// The omnibox's paths keep their own answers (and their own CORS, or none on purpose).
const OMNIBOX_PATHS = new Set(['/find', '/find/suggest', '/log']);

function escapeHtml(text) {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

function searchPage(query) {
  const title = escapeHtml(query.slice(0, 500));
  return `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title></head>` +
    `<body><h1>Results for ${title}</h1></body></html>`;
}

function omnibox(request, response, url, entry) {
  if (request.method === 'OPTIONS') {
    send(response, 204, {
      'access-control-allow-origin': 'vessaro://app',
      'access-control-allow-headers': 'accept',
      'access-control-allow-methods': 'GET',
    });
  } else if (request.method !== 'GET') {
    send(response, 405, { 'content-type': 'text/plain' }, 'method not allowed\n');
  } else if (url.pathname === '/find/suggest') {
    suggestAnswer(entry.query ?? '', response);
  } else if (url.pathname === '/find') {
    send(response, 200, { 'content-type': 'text/html; charset=utf-8' }, searchPage(entry.query ?? ''));
  } else {
    send(response, 200, { 'content-type': 'application/json' }, JSON.stringify(log));
  }
}

let emulator = null;
const ctx = { origin: '', googleOrigin: '', emulator: null };

async function standIn(request, response, url) {
  const cors = corsHeaders(request);
  const route = `${request.method} ${url.pathname}`;
  if (route === 'GET /__stand-in/state') {
    sendJson(response, 200, { switches, choices: switchChoices(), ...accountsState() }, cors);
  } else if (route === 'GET /__stand-in/firestore') {
    inspectDocument(response, url.searchParams.get('path'));
  } else if (route === 'POST /__stand-in/reset') {
    await readJson(request);
    resetSwitches();
    resetFirestore();
    resetAccounts();
    resetGoogle();
    await emulator.reseed();
    sendJson(response, 200, { switches }, cors);
  } else if (route === 'POST /__stand-in/switches') {
    const problem = setSwitches(await readJson(request));
    sendJson(response, problem ? 400 : 200, problem ? { error: problem } : { switches }, cors);
  } else if (route === 'POST /__stand-in/profile') {
    const problem = changeProfile(await readJson(request));
    sendJson(response, problem ? 400 : 200, problem ? { error: problem } : { ok: true }, cors);
  } else {
    sendJson(response, 404, { error: 'no such stand-in path' }, cors);
  }
}

async function service(request, response, url, entry) {
  const { pathname } = url;
  if (OMNIBOX_PATHS.has(pathname)) {
    omnibox(request, response, url, entry);
  } else if (request.method === 'OPTIONS') {
    answerPreflight(request, response);
  } else if (isAuthPath(pathname)) {
    await handleAuth(request, response, url, emulator);
  } else if (isFirestorePath(pathname)) {
    await handleFirestore(request, response, url);
  } else if (isCallablePath(pathname)) {
    await handleCallable(request, response, url);
  } else if (pathname.startsWith('/__stand-in/')) {
    await standIn(request, response, url);
  } else if (!(await handlePage(request, response, url, ctx))) {
    send(response, 404, { 'content-type': 'text/plain', ...corsHeaders(request) }, 'not found\n');
  }
}

async function google(request, response, url) {
  if (request.method === 'OPTIONS') {
    answerPreflight(request, response);
  } else {
    await handleGoogle(request, response, url);
  }
}

function listener(name, handler) {
  return http.createServer((request, response) => {
    const url = new URL(request.url ?? '/', 'http://127.0.0.1');
    const entry = {
      time: new Date().toISOString(),
      method: request.method,
      path: url.pathname.slice(0, 2000),
      // Only the omnibox's queries are kept: other paths carry codes and tokens.
      query: name === 'service' && OMNIBOX_PATHS.has(url.pathname) ? url.searchParams.get('q') : null,
      accept: request.headers.accept ?? null,
      origin: request.headers.origin ?? null,
      hungUp: false,
    };
    if (name !== 'service') {
      entry.listener = name;
    }
    record(entry);
    // The client went away before the whole answer was sent.
    response.on('close', () => {
      if (!response.writableFinished) {
        entry.hungUp = true;
        process.stderr.write(`${JSON.stringify({ ...entry, event: 'hung up' })}\n`);
      }
    });
    handler(request, response, url, entry).catch((error) => {
      process.stderr.write(`${JSON.stringify({ event: 'handler failed', path: entry.path, error: String(error?.message ?? error).slice(0, 500) })}\n`);
      if (!response.headersSent) {
        sendJson(response, 500, { error: { code: 500, message: 'internal stand-in error', status: 'INTERNAL' } }, corsHeaders(request));
      } else {
        response.destroy();
      }
    });
  });
}

const serviceServer = listener('service', service);
const googleServer = listener('google', google);

function listen(server, port, host) {
  return new Promise((resolve, reject) => {
    const failed = (error) => reject(error);
    server.once('error', failed);
    server.listen(port, host, () => {
      server.off('error', failed);
      resolve(server.address().port);
    });
  });
}

/** Both listeners on one port: the one asked for, or a free one on 127.0.0.1 also free on 127.0.0.2. */
async function listenBoth(requested) {
  for (let attempt = 0; ; attempt += 1) {
    const port = await listen(serviceServer, requested, '127.0.0.1');
    try {
      await listen(googleServer, port, '127.0.0.2');
      return port;
    } catch (error) {
      await new Promise((resolve) => serviceServer.close(resolve));
      if (requested !== 0 || attempt >= 20) {
        throw error;
      }
    }
  }
}

let stopping = false;

async function stop(code) {
  if (stopping) {
    return;
  }
  stopping = true;
  serviceServer.close();
  googleServer.close();
  serviceServer.closeAllConnections();
  googleServer.closeAllConnections();
  resetFirestore();
  await emulator?.stop().catch(() => {});
  process.exit(code);
}

for (const signal of ['SIGINT', 'SIGTERM', 'SIGHUP']) {
  process.on(signal, () => stop(0));
}
process.on('exit', () => emulator?.killNow());

// A parent that reads our output through a pipe and then closes our input is gone; so is one
// whose death reparents us.
try {
  const input = fs.fstatSync(0);
  if (input.isFIFO() || input.isSocket()) {
    process.stdin.on('end', () => stop(0));
    process.stdin.on('error', () => stop(0));
    process.stdin.resume();
  }
} catch {
  // No standard input at all.
}
const parent = process.ppid;
setInterval(() => {
  if (process.ppid !== parent) {
    stop(0);
  }
}, 1000).unref();

try {
  const started = Date.now();
  emulator = new AuthEmulator();
  ctx.emulator = emulator;
  const starting = emulator.start();
  starting.catch(() => {}); // reported below, or moot when the listeners failed first
  const [port] = await Promise.all([listenBoth(parsePort(process.argv.slice(2))), starting]);
  ctx.origin = `http://127.0.0.1:${port}`;
  ctx.googleOrigin = `http://127.0.0.2:${port}`;
  process.stderr.write(`${JSON.stringify({ event: 'ready', emulator: emulator.origin, startMs: Date.now() - started })}\n`);
  process.stdout.write(`${JSON.stringify({ origin: ctx.origin, google: ctx.googleOrigin, project: PROJECT })}\n`);
} catch (error) {
  process.stderr.write(`the stand-in could not start: ${error?.message ?? error}\n`);
  await stop(1);
}
