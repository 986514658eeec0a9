import { describe, expect, it } from 'vitest';

import { clearBrowserForNextUser, clearThisWindow, type ClearSteps } from './reset';

/** Steps that record their order; an asynchronous step finishes only after a later task. */
function recordingSteps(options: { shell?: boolean; closeFails?: boolean; failing?: string[] } = {}) {
  const calls: string[] = [];
  const slow = (name: string) => async () => {
    calls.push(`${name} started`);
    await new Promise((resolve) => setTimeout(resolve, 0));
    calls.push(`${name} done`);
    if (options.failing?.includes(name)) {
      throw new Error(`${name} failed`);
    }
  };
  const shell = options.shell ?? true;
  const steps: ClearSteps = {
    tellOtherWindows: slow('tell other windows'),
    markClearing: () => void calls.push('mark clearing'),
    clearCloud: slow('clear cloud'),
    signOut: slow('sign out'),
    wipeWebData: shell ? slow('wipe web data') : null,
    resetStore: slow('reset store'),
    closeWindow: shell
      ? async () => {
          calls.push('close window');
          if (options.closeFails) {
            throw new Error('refused');
          }
        }
      : null,
    clearWindow: () => void calls.push('clear window'),
  };
  return { steps, calls };
}

const awaited = (...names: string[]) => names.flatMap((name) => [`${name} started`, `${name} done`]);

describe('clearing the browser for the next user', () => {
  it('runs its steps in order, each awaited, and closes the window', async () => {
    const { steps, calls } = recordingSteps();
    expect(await clearBrowserForNextUser(steps)).toBe('closed');
    expect(calls).toEqual([
      ...awaited('tell other windows'),
      'mark clearing',
      ...awaited('clear cloud', 'sign out', 'wipe web data', 'reset store'),
      'close window',
    ]);
  });

  it('goes on past failing steps and clears the window in place when it cannot close', async () => {
    const { steps, calls } = recordingSteps({ closeFails: true, failing: ['tell other windows', 'sign out', 'wipe web data', 'reset store'] });
    expect(await clearBrowserForNextUser(steps)).toBe('cleared');
    expect(calls.slice(-2)).toEqual(['close window', 'clear window']);
    expect(calls).toContain('reset store done');
  });

  it('clears the window in place without the shell', async () => {
    const { steps, calls } = recordingSteps({ shell: false });
    expect(await clearBrowserForNextUser(steps)).toBe('cleared');
    expect(calls).toEqual([
      ...awaited('tell other windows'),
      'mark clearing',
      ...awaited('clear cloud', 'sign out', 'reset store'),
      'clear window',
    ]);
  });

  it.each([
    [false, ['mark clearing', 'close window']],
    [true, ['mark clearing', 'close window', 'clear window']],
  ])('in another window only stops saving and closes (closing fails: %s)', async (closeFails, expected) => {
    const { steps, calls } = recordingSteps({ closeFails });
    await clearThisWindow(steps);
    expect(calls).toEqual(expected);
  });
});
