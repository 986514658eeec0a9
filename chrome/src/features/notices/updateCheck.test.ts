import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { UpdateInfo } from '../../shell/records';
import { scheduleUpdateCheck, updateNoticeText } from './updateCheck';

describe('scheduleUpdateCheck', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  function service(check: () => Promise<UpdateInfo | null>, install = () => Promise.resolve(null)) {
    return { check: vi.fn(check), downloadAndInstall: vi.fn(install) };
  }

  it('checks 1.5 s after start and offers the installed version', async () => {
    const updater = service(() => Promise.resolve({ version: '1.4.0', date: null, body: null }));
    const installed = vi.fn();
    scheduleUpdateCheck(updater, installed);
    await vi.advanceTimersByTimeAsync(1499);
    expect(updater.check).not.toHaveBeenCalled();
    await vi.advanceTimersByTimeAsync(1);
    expect(updater.downloadAndInstall).toHaveBeenCalledOnce();
    expect(installed).toHaveBeenCalledWith('1.4.0');
  });

  it('does nothing more when there is no update', async () => {
    const updater = service(() => Promise.resolve(null));
    const installed = vi.fn();
    scheduleUpdateCheck(updater, installed);
    await vi.advanceTimersByTimeAsync(1500);
    expect(updater.downloadAndInstall).not.toHaveBeenCalled();
    expect(installed).not.toHaveBeenCalled();
  });

  it.each([
    ['the check fails', () => Promise.reject('offline'), () => Promise.resolve(null)],
    ['the install fails', () => Promise.resolve({ version: '2', date: null, body: null }), () => Promise.reject('bad signature')],
  ])('logs and shows nothing when %s', async (_case, check, install) => {
    const log = vi.spyOn(console, 'error').mockImplementation(() => {});
    const installed = vi.fn();
    scheduleUpdateCheck(service(check, install), installed);
    await vi.advanceTimersByTimeAsync(1500);
    expect(installed).not.toHaveBeenCalled();
    expect(log).toHaveBeenCalledWith('[updater] check/install failed (fail soft):', expect.anything());
  });

  it('never checks when cancelled before the delay', async () => {
    const updater = service(() => Promise.resolve({ version: '1', date: null, body: null }));
    scheduleUpdateCheck(updater, vi.fn())();
    await vi.advanceTimersByTimeAsync(5000);
    expect(updater.check).not.toHaveBeenCalled();
  });
});

describe('updateNoticeText', () => {
  it.each([
    ['1.4.0', 'Update ready (1.4.0) — restart to apply'],
    [undefined, 'Update ready — restart to apply'],
  ])('for version %j reads %j', (version, text) => {
    expect(updateNoticeText(version)).toBe(text);
  });
});
