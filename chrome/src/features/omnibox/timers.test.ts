import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { Prediction } from '../../service/predictions';
import { PredictionFeed, RenderRepeats, WarmUp } from './timers';

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

function feed() {
  const requests: { query: string; signal: AbortSignal; answer: (list: Prediction[]) => void; fail: () => void }[] = [];
  const delivered: Prediction[][] = [];
  const predictions = new PredictionFeed(
    (query, signal) =>
      new Promise<Prediction[]>((resolve, reject) => {
        requests.push({ query, signal, answer: resolve, fail: () => reject(new Error('failed')) });
      }),
    (list) => delivered.push(list),
  );
  return { predictions, requests, delivered };
}

describe('PredictionFeed', () => {
  it('sends nothing for one character and clears the predictions', () => {
    const { predictions, requests, delivered } = feed();
    predictions.textChanged('a', 'search');
    vi.advanceTimersByTime(1000);
    expect(requests).toEqual([]);
    expect(delivered).toEqual([[]]);
  });

  it('clears at once for an address', () => {
    const { predictions, requests, delivered } = feed();
    predictions.textChanged('example.com', 'url');
    vi.advanceTimersByTime(1000);
    expect(requests).toEqual([]);
    expect(delivered).toEqual([[]]);
  });

  it('sends one request 180 ms after two characters', async () => {
    const { predictions, requests, delivered } = feed();
    predictions.textChanged(' ab ', 'search');
    vi.advanceTimersByTime(179);
    expect(requests).toHaveLength(0);
    vi.advanceTimersByTime(1);
    expect(requests.map((r) => r.query)).toEqual(['ab']);
    requests[0]!.answer([{ title: 'abc' }]);
    await vi.runAllTimersAsync();
    expect(delivered).toEqual([[{ title: 'abc' }]]);
  });

  it('waits for a pause: quick changes send one request for the last text', () => {
    const { predictions, requests } = feed();
    for (const text of ['ab', 'abc', 'abcd']) {
      predictions.textChanged(text, 'search');
      vi.advanceTimersByTime(100);
    }
    vi.advanceTimersByTime(180);
    expect(requests.map((r) => r.query)).toEqual(['abcd']);
  });

  it('aborts the request on a change, and its answer never lands', async () => {
    const { predictions, requests, delivered } = feed();
    predictions.textChanged('ab', 'search');
    vi.advanceTimersByTime(180);
    predictions.textChanged('abc', 'search');
    expect(requests[0]!.signal.aborted).toBe(true);
    requests[0]!.answer([{ title: 'late' }]);
    await vi.runAllTimersAsync();
    expect(requests.map((r) => r.query)).toEqual(['ab', 'abc']);
    requests[1]!.answer([{ title: 'fresh' }]);
    await vi.runAllTimersAsync();
    expect(delivered).toEqual([[{ title: 'fresh' }]]);
  });

  it('gives none for a failed request', async () => {
    const { predictions, requests, delivered } = feed();
    predictions.textChanged('ab', 'search');
    vi.advanceTimersByTime(180);
    requests[0]!.fail();
    await vi.runAllTimersAsync();
    expect(delivered).toEqual([[]]);
  });

  it('stops the pause and the request when the omnibox goes away', async () => {
    const { predictions, requests, delivered } = feed();
    predictions.textChanged('ab', 'search');
    vi.advanceTimersByTime(180);
    predictions.textChanged('abc', 'search');
    predictions.stop();
    vi.advanceTimersByTime(1000);
    requests[0]!.answer([{ title: 'late' }]);
    await vi.runAllTimersAsync();
    expect(requests).toHaveLength(1);
    expect(delivered).toEqual([]);
  });
});

describe('WarmUp', () => {
  it('warms the target 150 ms after the last change, once', () => {
    const sent: string[] = [];
    const warmUp = new WarmUp((url) => sent.push(url));
    warmUp.changed('localhost:8', undefined);
    vi.advanceTimersByTime(100);
    warmUp.changed('localhost:8765', undefined);
    vi.advanceTimersByTime(149);
    expect(sent).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(sent).toEqual(['http://localhost:8765']);
    vi.advanceTimersByTime(1000);
    expect(sent).toHaveLength(1);
  });

  it('sends nothing once stopped or without a web target', () => {
    const sent: string[] = [];
    const warmUp = new WarmUp((url) => sent.push(url));
    warmUp.changed('example.com', undefined);
    warmUp.stop();
    warmUp.changed('cats', 'about:blank');
    vi.advanceTimersByTime(1000);
    expect(sent).toEqual([]);
  });
});

describe('RenderRepeats', () => {
  it('sends a payload now, at 70 ms and at 200 ms', () => {
    const sent: [number, string][] = [];
    const repeats = new RenderRepeats<string>((payload) => sent.push([Date.now(), payload]));
    const start = Date.now();
    repeats.render('a');
    vi.advanceTimersByTime(1000);
    expect(sent).toEqual([
      [start, 'a'],
      [start + 70, 'a'],
      [start + 200, 'a'],
    ]);
  });

  it('drops the repeats of an older payload', () => {
    const sent: string[] = [];
    const repeats = new RenderRepeats<string>((payload) => sent.push(payload));
    repeats.render('a');
    vi.advanceTimersByTime(100);
    repeats.render('b');
    vi.advanceTimersByTime(1000);
    repeats.render('c');
    repeats.stop();
    vi.advanceTimersByTime(1000);
    expect(sent).toEqual(['a', 'a', 'b', 'b', 'b', 'c']);
  });
});
