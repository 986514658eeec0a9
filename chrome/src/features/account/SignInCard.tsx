// The sign-in card of the signed-out start page: the chooser of methods, the email-and-password
// form and the password-reset form.

import { useState, type FormEvent, type ReactNode } from 'react';

import { account } from '../../service/account';
import { serviceConfig } from '../../service/config';
import { inShell, invoke, listen, windowLabel } from '../../shell/shell';
import { Icon } from '../../ui/Icon';
import { AppleMark, GoogleMark, MicrosoftMark } from './BrandIcons';
import { readLastMethod, writeLastMethod, type SignInMethod } from './lastMethod';
import { MESSAGES, sendPasswordReset, signInWithEmail, signInWithGoogle } from './signInFlows';
import type { SignInCompletion } from './useAccount';
import './account.css';

type View = 'chooser' | 'email' | 'reset';
type ChooserMethod = Exclude<SignInMethod, 'password'>;

export interface SignInCardProps {
  /** Loads an address in the active tab (the web-login route). */
  navigate: (url: string) => void;
  /** The sign-in completed; a failure's message is shown in the card. */
  onComplete: (completion: SignInCompletion) => Promise<void>;
}

const CHOOSER: { method: ChooserMethod; label: string; mark: ReactNode }[] = [
  { method: 'google', label: 'Continue with Google', mark: <GoogleMark /> },
  { method: 'microsoft', label: 'Continue with Microsoft', mark: <MicrosoftMark /> },
  { method: 'apple', label: 'Continue with Apple', mark: <AppleMark /> },
];

const LastUsed = () => <span className="signin-last-used">Last used</span>;

function ErrorBox({ message }: { message: string | null }) {
  return message === null ? null : (
    <div className="signin-error" role="alert">
      {message}
    </div>
  );
}

function startOAuth(authUrl: string, scheme: string): Promise<unknown> {
  return invoke('shell_oauth', { owner: windowLabel(), authUrl, scheme });
}

export function SignInCard({ navigate, onComplete }: SignInCardProps) {
  const [view, setView] = useState<View>('chooser');
  const [working, setWorking] = useState<SignInMethod | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [showPassword, setShowPassword] = useState(false);
  const [resetSending, setResetSending] = useState(false);
  const [resetSent, setResetSent] = useState(false);
  const [lastMethod, setLastMethod] = useState<SignInMethod | null>(() => readLastMethod());

  /** Hands the completion on, as the account service now sees the user. */
  const complete = async (method: SignInMethod, found: { uid?: string; idToken?: string | null; email?: string; personal?: boolean }) => {
    const user = await account.currentUser();
    writeLastMethod(method);
    setLastMethod(method);
    try {
      await onComplete({
        method,
        idToken: found.idToken ?? null,
        email: user?.email ?? found.email ?? email.trim(),
        userId: user?.uid ?? found.uid ?? null,
        name: user?.displayName ?? null,
        personalEmail: found.personal ?? false,
      });
    } catch (failure) {
      const message = failure instanceof Error && failure.message !== '' ? failure.message : MESSAGES.continueFailed;
      setError(message);
    }
  };

  const run = async (method: SignInMethod, attempt: () => Promise<void>) => {
    if (working !== null) {
      return;
    }
    setWorking(method);
    setError(null);
    try {
      await attempt();
    } catch {
      // The flows turn their failures into messages; anything else is shown plainly, and
      // never written anywhere (it may carry what was typed).
      setError(MESSAGES.other);
    } finally {
      setWorking(null);
    }
  };

  const webLogin = (method: ChooserMethod) =>
    run(method, async () => {
      navigate(`${serviceConfig.serviceOrigin}/login`);
      await complete(method, {});
    });

  const chooseMethod = (method: ChooserMethod) => {
    if (method !== 'google' || !inShell()) {
      void webLogin(method);
      return;
    }
    void run('google', async () => {
      const outcome = await signInWithGoogle({
        client: account,
        config: serviceConfig,
        listen: (callback) => listen('shell://oauth-result', callback),
        startOAuth,
        fetch: (url, init) => fetch(url, init),
      });
      if (!outcome.ok) {
        setError(outcome.message);
        return;
      }
      await complete('google', { uid: outcome.uid });
    });
  };

  const submitEmail = (event: FormEvent) => {
    event.preventDefault();
    void run('password', async () => {
      const outcome = await signInWithEmail(account, email, password);
      if (!outcome.ok) {
        setError(outcome.message);
        return;
      }
      await complete('password', outcome);
    });
  };

  const submitReset = (event: FormEvent) => {
    event.preventDefault();
    if (resetSending || email.trim() === '') {
      return;
    }
    setResetSending(true);
    setError(null);
    void sendPasswordReset(account, email).then((outcome) => {
      setResetSending(false);
      if (outcome.ok) {
        setResetSent(true);
      } else {
        setError(outcome.message);
      }
    });
  };

  const openView = (next: View) => {
    setView(next);
    setError(null);
    if (next === 'chooser') {
      setResetSent(false);
    }
  };

  const emailField = (
    <label className="signin-field">
      <span>Email</span>
      <input
        type="email"
        name="email"
        autoComplete="email"
        required
        placeholder="you@example.com"
        value={email}
        onChange={(event) => setEmail(event.target.value)}
        autoFocus
      />
    </label>
  );

  if (view === 'reset') {
    return (
      <section className="signin-card" aria-label="Reset password">
        <header className="signin-head">
          <p className="signin-eyebrow">Reset password</p>
          <h2 className="signin-title">Forgot Password</h2>
          <p className="signin-lede">We&apos;ll send a reset link to your email.</p>
        </header>
        <div className="signin-view">
          {resetSent ? (
            <p className="signin-sent" role="status">
              Reset link sent — check your inbox.
            </p>
          ) : (
            <form className="signin-form" onSubmit={submitReset} noValidate>
              {emailField}
              <ErrorBox message={error} />
              <button type="submit" className="signin-submit" disabled={resetSending || email.trim() === ''}>
                {resetSending ? 'Sending…' : 'Reset password'}
              </button>
            </form>
          )}
          <button type="button" className="signin-back" onClick={() => openView('chooser')}>
            <Icon name="back" size={14} />
            Back to sign in
          </button>
        </div>
      </section>
    );
  }

  return (
    <section className="signin-card" aria-label="Sign in">
      <header className="signin-head">
        <p className="signin-eyebrow">Welcome back</p>
        <h2 className="signin-title">Sign In</h2>
        <p className="signin-lede">Sign in to carry your tabs, settings, and mood to any device.</p>
      </header>
      {view === 'chooser' ? (
        <div className="signin-view signin-chooser">
          {CHOOSER.map(({ method, label, mark }) => (
            <button
              key={method}
              type="button"
              className={[
                'signin-method',
                lastMethod === method ? 'signin-method-last' : '',
                working !== null && working !== method ? 'signin-folded' : '',
              ]
                .filter(Boolean)
                .join(' ')}
              disabled={working !== null}
              aria-hidden={working !== null && working !== method ? true : undefined}
              onClick={() => chooseMethod(method)}
            >
              {mark}
              <span>{working === method ? 'Signing in…' : label}</span>
              {lastMethod === method && <LastUsed />}
            </button>
          ))}
          <button
            type="button"
            className={[
              'signin-method',
              lastMethod === 'password' ? 'signin-method-last' : '',
              working !== null ? 'signin-folded' : '',
            ]
              .filter(Boolean)
              .join(' ')}
            disabled={working !== null}
            aria-hidden={working !== null ? true : undefined}
            onClick={() => openView('email')}
          >
            <Icon name="mail" size={18} />
            <span>Email &amp; password</span>
            {lastMethod === 'password' && <LastUsed />}
          </button>
          <ErrorBox message={error} />
        </div>
      ) : (
        <div className="signin-view signin-email">
          <form className="signin-form" onSubmit={submitEmail}>
            {emailField}
            <label className="signin-field">
              <span>Password</span>
              <span className="signin-password">
                <input
                  type={showPassword ? 'text' : 'password'}
                  name="password"
                  autoComplete="current-password"
                  required
                  placeholder="••••••••"
                  value={password}
                  onChange={(event) => setPassword(event.target.value)}
                />
                <button
                  type="button"
                  className="signin-reveal"
                  tabIndex={-1}
                  aria-label={showPassword ? 'Hide password' : 'Show password'}
                  onClick={() => setShowPassword((shown) => !shown)}
                >
                  {showPassword ? 'Hide' : 'Show'}
                </button>
              </span>
            </label>
            <ErrorBox message={error} />
            <button type="submit" className="signin-submit" disabled={working !== null}>
              {working === 'password' ? 'Signing in…' : 'Sign In'}
              {lastMethod === 'password' && <LastUsed />}
            </button>
          </form>
          <button type="button" className="signin-link" onClick={() => openView('reset')}>
            Forgot password?
          </button>
          <button type="button" className="signin-back" onClick={() => openView('chooser')}>
            <Icon name="back" size={14} />
            Other sign-in options
          </button>
        </div>
      )}
    </section>
  );
}
