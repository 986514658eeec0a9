import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { OAUTH_WAIT_MS, waitForOAuthResult } from './oauthWait';

/** A subscription that records whether it is still held and lets the test answer. */
function answerChannel() {
  let callback: ((payload: unknown) => void) | null = null;
  const channel = {
    held: false,
    listen: (cb: (payload: unknown) => void) => {
      callback = cb;
      channel.held = true;
      return () => {
        channel.held = false;
      };
    },
    answer: (payload: unknown) => callback?.(payload),
  };
  return channel;
}

beforeEach(() => vi.useFakeTimers());
afterEach(() => vi.useRealTimers());

describe('the wait for the sign-in window', () => {
  it.each([
    ['the callback address', 'com.x:/oauthredirect?code=1', 'com.x:/oauthredirect?code=1'],
    ['null when cancelled', null, null],
    ['null for a payload that is no text', { url: 'x' }, null],
  ])('settles on the answer: %s', async (_case, payload, expected) => {
    const channel = answerChannel();
    const start = vi.fn(() => new Promise(() => {}));
    const result = waitForOAuthResult({ listen: channel.listen, start });
    expect(channel.held).toBe(true);
    expect(start).toHaveBeenCalledOnce();
    channel.answer(payload);
    channel.answer('com.x:/oauthredirect?late=1');
    expect(await result).toBe(expected);
    expect(channel.held).toBe(false);
  });

  it('settles with nothing after 180 seconds, and ignores a late answer', async () => {
    const channel = answerChannel();
    const settled = vi.fn();
    void waitForOAuthResult({ listen: channel.listen, start: () => new Promise(() => {}) }).then(settled);
    await vi.advanceTimersByTimeAsync(OAUTH_WAIT_MS - 1);
    expect(settled).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(settled).toHaveBeenCalledWith(null);
    expect(channel.held).toBe(false);
    channel.answer('com.x:/oauthredirect?code=late');
    await vi.runAllTimersAsync();
    expect(settled).toHaveBeenCalledOnce();
  });

  it('settles with nothing when the start command fails, and ignores a late answer', async () => {
    const channel = answerChannel();
    const settled = vi.fn();
    void waitForOAuthResult({ listen: channel.listen, start: () => Promise.reject(new Error('prefix not accepted')) }).then(settled);
    await vi.advanceTimersByTimeAsync(0);
    expect(settled).toHaveBeenCalledWith(null);
    expect(channel.held).toBe(false);
    channel.answer('com.x:/oauthredirect?code=late');
    expect(vi.getTimerCount()).toBe(0);
    await vi.runAllTimersAsync();
    expect(settled).toHaveBeenCalledOnce();
  });
});
