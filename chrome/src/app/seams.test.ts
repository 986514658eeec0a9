import { afterEach, describe, expect, it, vi } from 'vitest';

import { startTab } from '../features/tabs/factories';
import type { ChromeState } from '../features/tabs/types';
import { createSeam, seams, type Seam } from './seams';

const state: ChromeState = { tabs: [startTab('t1')], groups: [], activeId: 't1' };

afterEach(() => vi.restoreAllMocks());

describe('the window seams', () => {
  it.each([
    ['openFindBar', ['t1']],
    ['provisionLoadedTab', ['t2']],
    ['saveSessionBeforeWindowCloses', [state, true]],
    ['loadCloudState', ['uid-1']],
    ['clearCloudCopy', []],
  ] as [keyof typeof seams, unknown[]][])(
    '%s does nothing when empty, runs a registered handler with its arguments and stops once it is removed',
    (name, args) => {
      const seam = seams[name] as unknown as Seam<unknown[]>;
      expect(() => seam.call(...args)).not.toThrow();
      const handler = vi.fn();
      const remove = seam.register(handler);
      seam.call(...args);
      remove();
      seam.call(...args);
      expect(handler.mock.calls).toEqual([args]);
    },
  );
});

describe('a seam', () => {
  it('runs its handlers in registration order, each once per registration', () => {
    const seam = createSeam<[n: number]>('test');
    const heard: string[] = [];
    const first = (n: number) => heard.push(`first ${n}`);
    const removeFirst = seam.register(first);
    seam.register((n) => heard.push(`second ${n}`));
    const removeFirstAgain = seam.register(first);
    seam.call(1);
    removeFirst();
    seam.call(2);
    removeFirstAgain();
    seam.call(3);
    expect(heard).toEqual(['first 1', 'second 1', 'first 1', 'second 2', 'first 2', 'second 3']);
  });

  it('logs a failing handler and still runs the others', () => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const seam = createSeam<[]>('failing');
    const after = vi.fn();
    seam.register(() => {
      throw new Error('broken');
    });
    seam.register(after);
    expect(() => seam.call()).not.toThrow();
    expect(after).toHaveBeenCalledOnce();
    expect(log).toHaveBeenCalledWith('[seam] failing handler failed', expect.any(Error));
  });

  it('lets a handler remove itself while the seam runs', () => {
    const seam = createSeam<[]>('once');
    const later = vi.fn();
    const remove = seam.register(() => remove());
    seam.register(later);
    seam.call();
    seam.call();
    expect(later).toHaveBeenCalledTimes(2);
  });
});
