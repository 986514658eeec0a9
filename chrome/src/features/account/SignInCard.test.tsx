import { act } from 'react';
import { createRoot, type Root as ReactRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { NativeBridge, ShellEvent } from '../../shell/bridge';
import { LAST_METHOD_KEY } from './lastMethod';
import { SignInCard } from './SignInCard';
import type { SignInCompletion } from './useAccount';

// The shell's line names an account service and a Google client, before any module reads it.
vi.hoisted(() => {
  Object.defineProperty(window, '__VESSARO_SHELL_CONFIG__', {
    configurable: true,
    value: {
      serviceOrigin: 'https://vessaro.com',
      serviceDomain: 'vessaro.com',
      trustLoopbackHosts: false,
      account: { apiKey: 'k', authDomain: 'd', projectId: 'p', storageBucket: 'b', messagingSenderId: 'm', appId: 'a' },
      googleClientId: 'id-1.apps.googleusercontent.com',
      googleAuthEndpoint: 'https://accounts.google.com/o/oauth2/v2/auth',
      googleTokenEndpoint: 'https://oauth2.googleapis.com/token',
      emulatorOrigin: '',
    },
  });
});

const client = vi.hoisted(() => ({
  configured: true,
  signInWithEmail: vi.fn(),
  findLoginEmail: vi.fn(),
  sendPasswordReset: vi.fn(),
  signInWithGoogle: vi.fn(),
  currentUser: vi.fn(),
}));
vi.mock('../../service/account', () => ({ account: client }));

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const failure = (code: string) => Object.assign(new Error('Firebase: failed'), { code });

let root: ReactRoot;
let container: HTMLDivElement;
let navigate: ReturnType<typeof vi.fn<(url: string) => void>>;
let onComplete: ReturnType<typeof vi.fn<(completion: SignInCompletion) => Promise<void>>>;

async function render() {
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () => root.render(<SignInCard navigate={navigate} onComplete={onComplete} />));
}

const buttons = () => [...container.querySelectorAll<HTMLButtonElement>('button')];
const button = (text: string) => buttons().find((b) => b.textContent?.includes(text) || b.getAttribute('aria-label') === text);
const press = (text: string) => act(async () => button(text)!.click());
const input = (name: string) => container.querySelector<HTMLInputElement>(`input[name="${name}"]`)!;
const errorText = () => container.querySelector('[role="alert"]')?.textContent ?? null;

async function type(name: string, value: string) {
  const field = input(name);
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(field, value);
    field.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

async function submit() {
  await act(async () => container.querySelector('form')!.requestSubmit());
}

function installShell() {
  const listeners = new Map<string, Set<(event: ShellEvent) => void>>();
  const calls: [string, Record<string, unknown>][] = [];
  const bridge: NativeBridge = {
    label: 'win-3',
    invoke: async (name, args) => {
      calls.push([name, args ?? {}]);
      return null;
    },
    shell: async () => null,
    listen: (name, callback) => {
      const set = listeners.get(name) ?? new Set();
      listeners.set(name, set);
      set.add(callback);
      return () => set.delete(callback);
    },
  };
  window.__VESSARO_SHELL__ = bridge;
  return {
    calls,
    emit: (event: string, payload: unknown) => act(async () => listeners.get(event)?.forEach((callback) => callback({ event, payload }))),
  };
}

/** The sign-in window request, once the card has made its proof key and sent it. */
function oauthCall(shell: ReturnType<typeof installShell>) {
  return vi.waitFor(() => {
    const call = shell.calls.find(([name]) => name === 'shell_oauth');
    if (!call) {
      throw new Error('no shell_oauth yet');
    }
    return call;
  });
}

beforeEach(() => {
  navigate = vi.fn();
  onComplete = vi.fn(async () => {});
  client.signInWithEmail.mockReset();
  client.findLoginEmail.mockReset().mockResolvedValue(null);
  client.sendPasswordReset.mockReset().mockResolvedValue(undefined);
  client.signInWithGoogle.mockReset();
  client.currentUser.mockReset().mockResolvedValue(null);
  localStorage.clear();
});
afterEach(async () => {
  await act(async () => root.unmount());
  container.remove();
  delete window.__VESSARO_SHELL__;
  vi.unstubAllGlobals();
});

describe('the sign-in card', () => {
  it('offers the four methods under its header', async () => {
    await render();
    expect(container.querySelector('.signin-eyebrow')?.textContent).toBe('Welcome back');
    expect(container.querySelector('h2')?.textContent).toBe('Sign In');
    expect(container.textContent).toContain('Sign in to carry your tabs, settings, and mood to any device.');
    expect(buttons().map((b) => b.textContent)).toEqual([
      'Continue with Google',
      'Continue with Microsoft',
      'Continue with Apple',
      'Email & password',
    ]);
  });

  it.each([
    ['apple', ['Continue with Apple']],
    ['password', ['Email & password']],
    ['somebody', []],
  ])('marks the method last used (%s)', async (method, marked) => {
    localStorage.setItem(LAST_METHOD_KEY, method);
    await render();
    const withPill = buttons().filter((b) => b.querySelector('.signin-last-used'));
    expect(withPill.map((b) => b.textContent?.replace('Last used', ''))).toEqual(marked);
    expect(withPill.every((b) => b.classList.contains('signin-method-last'))).toBe(true);
  });

  it('shows a wrong password and stays on the email view with the typed email', async () => {
    client.signInWithEmail.mockRejectedValue(failure('auth/wrong-password'));
    await render();
    await press('Email & password');
    expect(document.activeElement).toBe(input('email'));
    await type('email', 'ada@example.test');
    await type('password', 'wrong horse');
    await submit();
    expect(errorText()).toBe("That email and password don't match.");
    expect(input('email').value).toBe('ada@example.test');
    expect(button('Sign In')!.disabled).toBe(false);
    expect(onComplete).not.toHaveBeenCalled();
  });

  it('completes an email sign-in with the current user and remembers the method', async () => {
    localStorage.setItem(LAST_METHOD_KEY, 'password');
    client.signInWithEmail.mockResolvedValue({ uid: 'u-ada', idToken: 'id-token' });
    client.currentUser.mockResolvedValue({ uid: 'u-ada', email: 'ada@example.test', displayName: 'Ada Lovelace' });
    await render();
    await press('Email & password');
    expect(button('Sign In')!.textContent).toBe('Sign InLast used');
    await type('email', ' ada@example.test ');
    await type('password', 'correct horse');
    await submit();
    expect(client.signInWithEmail).toHaveBeenCalledWith('ada@example.test', 'correct horse');
    expect(onComplete).toHaveBeenCalledWith({
      method: 'password',
      idToken: 'id-token',
      email: 'ada@example.test',
      userId: 'u-ada',
      name: 'Ada Lovelace',
      personalEmail: false,
    });
    expect(localStorage.getItem(LAST_METHOD_KEY)).toBe('password');
  });

  it.each([
    ['its message', new Error('The service could not open your page.'), 'The service could not open your page.'],
    ['the fallback without one', new Error(''), 'Signed in, but could not continue. Refresh and try again.'],
  ])('shows a failing completion with %s', async (_case, thrown, shown) => {
    client.signInWithEmail.mockResolvedValue({ uid: 'u', idToken: null });
    onComplete.mockRejectedValue(thrown);
    await render();
    await press('Email & password');
    await type('email', 'ada@example.test');
    await type('password', 'pw');
    await submit();
    expect(errorText()).toBe(shown);
  });

  it('shows and hides the password without taking a Tab stop', async () => {
    await render();
    await press('Email & password');
    const toggle = button('Show password')!;
    expect(toggle.tabIndex).toBe(-1);
    expect([toggle.textContent, input('password').type]).toEqual(['Show', 'password']);
    await press('Show password');
    expect([button('Hide password')?.textContent, input('password').type]).toEqual(['Hide', 'text']);
    await press('Hide password');
    expect(input('password').type).toBe('password');
  });

  it('sends a reset link, also for an unknown email, and goes back to the chooser', async () => {
    client.sendPasswordReset.mockRejectedValue(failure('auth/user-not-found'));
    await render();
    await press('Email & password');
    await press('Forgot password?');
    expect(container.querySelector('h2')?.textContent).toBe('Forgot Password');
    expect(button('Reset password')!.disabled).toBe(true);
    await type('email', 'nobody@example.test');
    expect(button('Reset password')!.disabled).toBe(false);
    await submit();
    expect(client.sendPasswordReset).toHaveBeenCalledWith('nobody@example.test');
    expect(container.querySelector('.signin-sent')?.textContent).toBe('Reset link sent — check your inbox.');
    await press('Back to sign in');
    expect(container.querySelector('h2')?.textContent).toBe('Sign In');
    await press('Email & password');
    await press('Forgot password?');
    expect(container.querySelector('.signin-sent')).toBeNull();
  });

  it('shows a reset error and clears it when leaving the view', async () => {
    client.sendPasswordReset.mockRejectedValue(new Error('offline'));
    await render();
    await press('Email & password');
    await press('Forgot password?');
    await type('email', 'ada@example.test');
    await submit();
    expect(errorText()).toBe('Could not send the reset email. Check your connection and try again.');
    await press('Back to sign in');
    expect(errorText()).toBeNull();
  });

  it.each([
    ['Continue with Microsoft', 'microsoft'],
    ['Continue with Apple', 'apple'],
    ['Continue with Google', 'google'],
  ])('takes %s to the service login page without the shell', async (label, method) => {
    await render();
    await press(label);
    expect(navigate).toHaveBeenCalledWith('https://vessaro.com/login');
    expect(onComplete).toHaveBeenCalledWith(expect.objectContaining({ method, userId: null }));
    expect(localStorage.getItem(LAST_METHOD_KEY)).toBe(method);
    expect(errorText()).toBeNull();
  });

  it('runs Google in the sign-in window, folding the other buttons while it works', async () => {
    const shell = installShell();
    await render();
    await press('Continue with Google');
    const [command, args] = await oauthCall(shell);
    expect(command).toBe('shell_oauth');
    expect(args.owner).toBe('win-3');
    expect(args.scheme).toBe('com.googleusercontent.apps.id-1');
    expect(String(args.authUrl).startsWith('https://accounts.google.com/o/oauth2/v2/auth?client_id=id-1.apps.googleusercontent.com&')).toBe(true);
    expect(buttons().map((b) => [b.textContent, b.disabled, b.classList.contains('signin-folded')])).toEqual([
      ['Signing in…', true, false],
      ['Continue with Microsoft', true, true],
      ['Continue with Apple', true, true],
      ['Email & password', true, true],
    ]);

    await shell.emit('shell://oauth-result', null);
    expect(errorText()).toBe('Google sign-in was cancelled.');
    expect(buttons().some((b) => b.disabled || b.classList.contains('signin-folded'))).toBe(false);
    expect(navigate).not.toHaveBeenCalled();
  });

  it('completes Google with the exchanged tokens', async () => {
    const shell = installShell();
    const fetch = vi.fn(async () => ({ ok: true, json: async () => ({ id_token: 'gid', access_token: 'gat' }) }));
    vi.stubGlobal('fetch', fetch);
    client.signInWithGoogle.mockResolvedValue('u-g');
    await render();
    await press('Continue with Google');
    const state = new URL(String((await oauthCall(shell))[1].authUrl)).searchParams.get('state');
    await shell.emit('shell://oauth-result', `com.googleusercontent.apps.id-1:/oauthredirect?state=${state}&code=c1`);
    expect(fetch).toHaveBeenCalledWith('https://oauth2.googleapis.com/token', expect.objectContaining({ method: 'POST' }));
    expect(client.signInWithGoogle).toHaveBeenCalledWith('gid', 'gat');
    expect(onComplete).toHaveBeenCalledWith(expect.objectContaining({ method: 'google', userId: 'u-g' }));
  });
});
