// Starts the stand-in on a free port for a test file and talks to it.

import { spawn } from 'node:child_process';
import path from 'node:path';
import readline from 'node:readline';
import { fileURLToPath } from 'node:url';

const MAIN = path.join(path.dirname(fileURLToPath(import.meta.url)), 'main.mjs');

export async function startStandin() {
  const child = spawn(process.execPath, [MAIN, '--port', '0'], { stdio: ['pipe', 'pipe', 'pipe'] });
  const errors = [];
  child.stderr.on('data', (chunk) => errors.push(chunk.toString('utf8')));
  const lines = readline.createInterface({ input: child.stdout });
  const first = await new Promise((resolve, reject) => {
    lines.once('line', resolve);
    child.once('exit', (code) => reject(new Error(`the stand-in exited (${code}): ${errors.join('')}`)));
  });
  const ready = JSON.parse(first);
  const standin = {
    ...ready,
    child,
    stderr: () => errors.join(''),
    async stop() {
      if (child.exitCode === null) {
        const exited = new Promise((resolve) => child.once('exit', resolve));
        child.kill('SIGTERM');
        await exited;
      }
    },
    /** POST JSON to a path of the service (or of `base`): {status, headers, body (parsed or text)}. */
    async post(pathname, value, { headers = {}, base = ready.origin } = {}) {
      const answer = await fetch(`${base}${pathname}`, {
        method: 'POST',
        headers: { 'content-type': 'application/json', ...headers },
        body: typeof value === 'string' ? value : JSON.stringify(value),
        redirect: 'manual',
      });
      return decode(answer);
    },
    async get(pathname, { headers = {}, base = ready.origin } = {}) {
      return decode(await fetch(`${base}${pathname}`, { headers, redirect: 'manual' }));
    },
    /** Signs in with a password at the emulator's REST path; the ID token. */
    async idToken(email = 'ada@example.test', password = 'correct horse') {
      const answer = await standin.post('/identitytoolkit.googleapis.com/v1/accounts:signInWithPassword?key=k', {
        email, password, returnSecureToken: true,
      });
      return answer.body.idToken;
    },
    reset: () => standin.post('/__stand-in/reset', {}),
    setSwitches: (values) => standin.post('/__stand-in/switches', values),
  };
  return standin;
}

async function decode(answer) {
  const text = await answer.text();
  let body = text;
  try {
    body = JSON.parse(text);
  } catch {
    // Not JSON: keep the text.
  }
  return { status: answer.status, headers: answer.headers, body, text };
}

export const bearer = (token) => ({ authorization: `Bearer ${token}` });
