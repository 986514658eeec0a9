// A loopback stand-in for the Vessaro service, for development and tests. It binds to
// 127.0.0.1 only and, once listening, prints its origin as one JSON line on standard output:
//   {"origin":"http://127.0.0.1:PORT"}
//
//   node devservice/main.mjs [--port N]      (port 0 or none: any free port)
//
// Routes:
//   GET /find/suggest?q=...   query predictions, answered from a table by query (suggest.mjs)
//   GET /find?q=...           a search page titled with the query
//   GET /log                  the request log as JSON (query, accept header, time, hang-up)
//
// Every request is also logged to standard error as one JSON line.

import http from 'node:http';
import process from 'node:process';

import { APP_ORIGIN, suggestAnswer } from './suggest.mjs';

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

function escapeHtml(text) {
  return text.replace(/[&<>"']/g, (c) => `&#${c.charCodeAt(0)};`);
}

function searchPage(query) {
  const title = escapeHtml(query.slice(0, 500));
  return `<!doctype html><html><head><meta charset="utf-8"><title>${title}</title></head>` +
    `<body><h1>Results for ${title}</h1></body></html>`;
}

function send(response, status, headers, body) {
  response.writeHead(status, { 'cache-control': 'no-store', ...headers });
  response.end(body);
}

const server = http.createServer((request, response) => {
  const url = new URL(request.url ?? '/', 'http://127.0.0.1');
  const entry = {
    time: new Date().toISOString(),
    method: request.method,
    path: url.pathname,
    query: url.searchParams.get('q'),
    accept: request.headers.accept ?? null,
    origin: request.headers.origin ?? null,
    hungUp: false,
  };
  record(entry);
  // The client went away before the whole answer was sent.
  response.on('close', () => {
    if (!response.writableFinished) {
      entry.hungUp = true;
      process.stderr.write(`${JSON.stringify({ ...entry, event: 'hung up' })}\n`);
    }
  });

  if (request.method === 'OPTIONS') {
    send(response, 204, {
      'access-control-allow-origin': APP_ORIGIN,
      'access-control-allow-headers': 'accept',
      'access-control-allow-methods': 'GET',
    });
    return;
  }
  if (request.method !== 'GET') {
    send(response, 405, { 'content-type': 'text/plain' }, 'method not allowed\n');
    return;
  }
  if (url.pathname === '/find/suggest') {
    suggestAnswer(entry.query ?? '', response);
    return;
  }
  if (url.pathname === '/find') {
    send(response, 200, { 'content-type': 'text/html; charset=utf-8' }, searchPage(entry.query ?? ''));
    return;
  }
  if (url.pathname === '/log') {
    send(response, 200, { 'content-type': 'application/json' }, JSON.stringify(log));
    return;
  }
  send(response, 404, { 'content-type': 'text/plain' }, 'not found\n');
});

server.listen(parsePort(process.argv.slice(2)), '127.0.0.1', () => {
  const { port } = server.address();
  process.stdout.write(`${JSON.stringify({ origin: `http://127.0.0.1:${port}` })}\n`);
});

for (const signal of ['SIGINT', 'SIGTERM']) {
  process.on(signal, () => {
    server.close();
    server.closeAllConnections();
    process.exit(0);
  });
}
