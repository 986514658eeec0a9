// Waiting for the system sign-in window's answer: the first of the answer event, the time
// limit and the start command failing settles the wait, once; the subscription is then dropped
// and a late answer is ignored.

export const OAUTH_WAIT_MS = 180_000;

export interface OAuthWaitDeps {
  /** Subscribes to the answer ("shell://oauth-result"); returns the function that stops it. */
  listen: (callback: (payload: unknown) => void) => () => void;
  /** Asks the shell to open the sign-in window ("shell_oauth"). */
  start: () => Promise<unknown>;
  limitMs?: number;
}

/** The callback address the sign-in window ended on, or null (cancelled, failed or no answer). */
export function waitForOAuthResult({ listen, start, limitMs = OAUTH_WAIT_MS }: OAuthWaitDeps): Promise<string | null> {
  return new Promise((resolve) => {
    let settled = false;
    let stop: () => void = () => {};
    let timer: ReturnType<typeof setTimeout> | undefined;
    const settle = (result: string | null) => {
      if (settled) {
        return;
      }
      settled = true;
      clearTimeout(timer);
      stop();
      resolve(result);
    };
    stop = listen((payload) => settle(typeof payload === 'string' && payload !== '' ? payload : null));
    if (settled) {
      stop();
      return;
    }
    timer = setTimeout(() => settle(null), limitMs);
    start().catch(() => settle(null));
  });
}
