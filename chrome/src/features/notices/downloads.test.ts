import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { describeNotice, watchDownloads, type DownloadNotice } from './downloads';

describe('describeNotice', () => {
  it.each([
    [{ phase: 'started' }, 'Scanning report.pdf...', 'spinner', 'ok'],
    [{ phase: 'saved' }, 'Saved report.pdf', 'check', 'ok'],
    [{ phase: 'unscanned' }, 'report.pdf — saved without full scan', 'warning', 'warn'],
    [{ phase: 'unscanned', reason: 'scanner offline' }, 'report.pdf — scanner offline', 'warning', 'warn'],
    [{ phase: 'blocked' }, 'Blocked report.pdf', 'shield', 'danger'],
    [{ phase: 'blocked', reason: 'executable file' }, 'Blocked report.pdf — executable file', 'shield', 'danger'],
    [{ phase: 'error' }, 'report.pdf — download failed', 'warning', 'warn'],
    [{ phase: 'error', reason: 'disk full' }, 'report.pdf — disk full', 'warning', 'warn'],
  ] as const)('%j reads %j', (fields, text, icon, tone) => {
    expect(describeNotice({ key: 'd1', filename: 'report.pdf', ...fields })).toEqual({ text, icon, tone });
  });
});

describe('watchDownloads', () => {
  let emit: (payload: unknown) => void;
  let shown: DownloadNotice[];
  let board: ReturnType<typeof watchDownloads>;
  const listened: string[] = [];

  beforeEach(() => {
    vi.useFakeTimers();
    shown = [];
    board = watchDownloads(
      (event, callback) => {
        listened.push(event);
        // Payloads come from outside: the board must cope with anything.
        emit = callback as (payload: unknown) => void;
        return () => {};
      },
      (notices) => {
        shown = notices;
      },
    );
  });
  afterEach(() => {
    board.stop();
    vi.useRealTimers();
  });

  const event = (id: string, phase: string, extra: object = {}) =>
    emit({ tabId: 't1', id, phase, filename: `${id}.zip`, ...extra });
  const texts = () => shown.map((notice) => describeNotice(notice).text);

  it('listens to tab://download', () => {
    expect(listened).toContain('tab://download');
  });

  it('turns started then unscanned into one notice that leaves 5 s after the unscanned event', () => {
    event('a', 'started');
    vi.advanceTimersByTime(20_000);
    expect(texts()).toEqual(['Scanning a.zip...']);
    event('a', 'unscanned');
    expect(texts()).toEqual(['a.zip — saved without full scan']);
    vi.advanceTimersByTime(4999);
    expect(shown).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(shown).toEqual([]);
  });

  it.each([
    ['blocked', 8000],
    ['saved', 5000],
    ['error', 5000],
  ])('keeps a %s notice for %i ms', (phase, lifetime) => {
    event('a', phase);
    vi.advanceTimersByTime(lifetime - 1);
    expect(shown).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(shown).toHaveLength(0);
  });

  it('moves a replaced notice to the end, in arrival order', () => {
    event('a', 'started');
    event('b', 'started');
    event('a', 'blocked');
    expect(shown.map((notice) => notice.key)).toEqual(['b', 'a']);
  });

  it('removes whatever holds the key when an earlier timer fires', () => {
    event('a', 'error');
    vi.advanceTimersByTime(3000);
    event('a', 'started');
    vi.advanceTimersByTime(2000);
    expect(shown).toEqual([]);
  });

  it('dismisses a notice at once and ignores payloads it cannot show', () => {
    event('a', 'started');
    event('b', 'paused');
    emit('not an object');
    expect(shown.map((notice) => notice.key)).toEqual(['a']);
    board.dismiss('a');
    expect(shown).toEqual([]);
  });

  it('stops its timers when stopped', () => {
    event('a', 'saved');
    board.stop();
    vi.advanceTimersByTime(10_000);
    expect(shown).toHaveLength(1);
  });
});
