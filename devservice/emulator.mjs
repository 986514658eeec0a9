// The Authentication emulator (firebase-tools) as a child process on free loopback ports, with
// its own temporary directory and configuration home, seeded from seed/.

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { PROJECT } from './tokens.mjs';

const HERE = path.dirname(fileURLToPath(import.meta.url));
const FIREBASE = path.join(HERE, 'node_modules', 'firebase-tools', 'lib', 'bin', 'firebase.js');
export const SEED = path.join(HERE, 'seed');

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

export class AuthEmulator {
  constructor() {
    this.child = null;
    this.dir = null;
    this.origin = null;
    this.output = [];
  }

  /**
   * Starts the emulator and resolves once it answers; rejects when it cannot start. Its ports
   * are found free just before it binds them, so another stand-in starting at the same moment
   * may take one first: the emulator then exits at once, and it is started again on other ports.
   */
  async start({ timeoutMs = 60000, attempts = 3 } = {}) {
    for (let attempt = 1; ; attempt += 1) {
      try {
        return await this.startOnce(timeoutMs);
      } catch (error) {
        this.removeDir();
        if (attempt >= attempts || this.child !== null) {
          throw error;
        }
      }
    }
  }

  async startOnce(timeoutMs) {
    this.output = [];
    if (!fs.existsSync(FIREBASE)) {
      throw new Error('firebase-tools is not installed in devservice/: run tools/setup.sh');
    }
    this.dir = fs.mkdtempSync(path.join(os.tmpdir(), 'vessaro-standin-'));
    const tmp = path.join(this.dir, 'tmp');
    const home = path.join(this.dir, 'home');
    fs.mkdirSync(tmp);
    fs.mkdirSync(path.join(home, '.config'), { recursive: true });
    const [auth, hub, logging] = [await freePort(), await freePort(), await freePort()];
    const config = {
      emulators: {
        auth: { host: '127.0.0.1', port: auth },
        hub: { host: '127.0.0.1', port: hub },
        logging: { host: '127.0.0.1', port: logging },
        ui: { enabled: false },
        singleProjectMode: true,
      },
    };
    fs.writeFileSync(path.join(this.dir, 'firebase.json'), JSON.stringify(config, null, 2));
    this.origin = `http://127.0.0.1:${auth}`;
    const env = {
      PATH: process.env.PATH ?? '/usr/bin:/bin',
      TMPDIR: tmp,
      HOME: home,
      XDG_CONFIG_HOME: path.join(home, '.config'),
      NODE_OPTIONS: `--require ${path.join(HERE, 'child-watch.cjs')}`,
      FIREBASE_CLI_DISABLE_UPDATE_CHECK: 'true',
      CI: 'true',
      NO_COLOR: '1',
    };
    this.child = spawn(
      process.execPath,
      [FIREBASE, 'emulators:start', '--only', 'auth', '--project', PROJECT, '--import', SEED],
      { cwd: this.dir, env, stdio: ['ignore', 'pipe', 'pipe'] },
    );
    const keep = (chunk) => {
      this.output.push(chunk.toString('utf8'));
      if (this.output.length > 200) {
        this.output.shift();
      }
    };
    this.child.stdout.on('data', keep);
    this.child.stderr.on('data', keep);
    const exited = new Promise((resolve) => this.child.once('exit', (code) => resolve(code)));
    const deadline = Date.now() + timeoutMs;
    for (;;) {
      const gone = await Promise.race([exited, new Promise((r) => setTimeout(() => r(undefined), 150))]);
      if (gone !== undefined) {
        this.child = null;
        throw new Error(`the Authentication emulator exited (${gone}):\n${this.output.join('')}`);
      }
      // Its own announcement first: before it, the port may still answer for another
      // stand-in's emulator that took it.
      if (this.output.join('').includes('All emulators ready') && (await this.seeded())) {
        return;
      }
      if (Date.now() > deadline) {
        throw new Error(`the Authentication emulator did not start:\n${this.output.join('')}`);
      }
    }
  }

  /** Whether the emulator answers and holds the seeded accounts (the import ran). */
  async seeded() {
    try {
      const answer = await this.rest('/identitytoolkit.googleapis.com/v1/projects/demo-vessaro/accounts:query', {
        method: 'POST',
        owner: true,
        body: { returnUserInfo: false },
      });
      return answer.status === 200 && Number(answer.body.recordsCount) > 0;
    } catch {
      return false;
    }
  }

  /** A REST call to the emulator: {status, body}. */
  async rest(pathname, { method = 'GET', body, owner = false } = {}) {
    const headers = { 'content-type': 'application/json' };
    if (owner) {
      headers.authorization = 'Bearer owner';
    }
    const separator = pathname.includes('?') ? '&' : '?';
    const answer = await fetch(`${this.origin}${pathname}${separator}key=stand-in`, {
      method,
      headers,
      body: body === undefined ? undefined : JSON.stringify(body),
      signal: AbortSignal.timeout(10000),
    });
    const text = await answer.text();
    let parsed = null;
    try {
      parsed = JSON.parse(text);
    } catch {
      parsed = null;
    }
    return { status: answer.status, body: parsed ?? {} };
  }

  /** Drops every account and imports the seeded ones again. */
  async reseed() {
    await this.rest(`/emulator/v1/projects/${PROJECT}/accounts`, { method: 'DELETE', owner: true });
    const accounts = JSON.parse(fs.readFileSync(path.join(SEED, 'auth_export', 'accounts.json'), 'utf8'));
    await this.rest(`/identitytoolkit.googleapis.com/v1/projects/${PROJECT}/accounts:batchCreate`, {
      method: 'POST',
      owner: true,
      body: { users: accounts.users },
    });
  }

  /** Stops the child (TERM, then KILL after a grace period) and removes its directory. */
  async stop() {
    const child = this.child;
    this.child = null;
    if (child && child.exitCode === null && child.signalCode === null) {
      const exited = new Promise((resolve) => child.once('exit', resolve));
      child.kill('SIGTERM');
      const timer = setTimeout(() => child.kill('SIGKILL'), 2000);
      await exited;
      clearTimeout(timer);
    }
    this.removeDir();
  }

  /** The last resort at process exit: synchronous. */
  killNow() {
    if (this.child && this.child.exitCode === null) {
      this.child.kill('SIGKILL');
    }
    this.removeDir();
  }

  removeDir() {
    if (this.dir) {
      fs.rmSync(this.dir, { recursive: true, force: true });
      this.dir = null;
    }
  }
}
