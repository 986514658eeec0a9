import { describe, expect, it, vi } from 'vitest';

import { endBrowserSession, errorReport, installErrorHooks, recordBrowserSession, rejectionMessage, RepeatGate, scriptSource, telemetryOn } from './diagnostics';

describe('the telemetry switch', () => {
  it.each([
    ['unset', null, true],
    ['"off"', 'off', false],
    ['"OFF"', 'OFF', true],
    ['"false"', 'false', true],
  ])('is on when %s', (_case, value, on) => {
    expect(telemetryOn({ getItem: () => value })).toBe(on);
  });

  it('counts a storage that throws as on', () => {
    expect(
      telemetryOn({
        getItem: () => {
          throw new Error('denied');
        },
      }),
    ).toBe(true);
  });
});

describe('error reports', () => {
  it.each([
    ['vessaro://app/assets/index-abc.js', 'index-abc.js'],
    ['vessaro://app/assets/index.js?x=1#y', 'index.js'],
    ['not a url/path/file.js', 'file.js'],
    ['plain', 'plain'],
    ['', ''],
    [undefined, ''],
  ])('takes the source of %s as "%s"', (url, source) => {
    expect(scriptSource(url)).toBe(source);
  });

  it('cuts the message to 300 characters and fills what is unknown', () => {
    const report = errorReport({ message: 'x'.repeat(1000), filename: '', lineno: Number.NaN, colno: 4, error: null });
    expect(report).toEqual({ message: 'x'.repeat(300), source: '', line: 0, col: 4 });
    expect(errorReport({ message: '', filename: '', lineno: 1, colno: 1, error: null }).message).toBe('error');
  });

  it.each([
    ['a string', 'boom', 'boom'],
    ['an error', new Error('bad'), 'bad'],
    ['an object with a message', { message: 'm' }, 'm'],
    ['a number', 7, 'unhandledrejection'],
    ['nothing', undefined, 'unhandledrejection'],
  ])('reads the rejection of %s', (_case, reason, message) => {
    expect(rejectionMessage(reason)).toBe(message);
  });
});

describe('the repeat rule', () => {
  it('lets one message through once a minute, others apart', () => {
    let time = 0;
    const gate = new RepeatGate(() => time);
    const passed = [];
    for (const [at, message] of [
      [0, 'a'],
      [1000, 'a'],
      [1000, 'b'],
      [59_999, 'a'],
      [60_000, 'a'],
    ] as const) {
      time = at;
      passed.push(gate.pass(message));
    }
    expect(passed).toEqual([true, false, true, false, true]);
  });

  it('records twenty throws of one error once, and errors and rejections apart', () => {
    const target = new EventTarget() as unknown as Window;
    const record = vi.fn();
    installErrorHooks(target, record, () => 0);
    installErrorHooks(target, record, () => 0);
    for (let i = 0; i < 20; i += 1) {
      target.dispatchEvent(Object.assign(new Event('error'), { message: 'same', filename: 'vessaro://app/a.js', lineno: 3, colno: 9 }));
    }
    target.dispatchEvent(Object.assign(new Event('unhandledrejection'), { reason: 'same' }));
    expect(record.mock.calls).toEqual([
      ['js_error', { message: 'same', source: 'a.js', line: 3, col: 9 }],
      ['unhandled_rejection', { message: 'same' }],
    ]);
  });

  it('records the session end once, whether the window closes itself or unload events come', () => {
    const target = new EventTarget() as unknown as Window;
    const record = vi.fn();
    recordBrowserSession(target, record);
    endBrowserSession();
    target.dispatchEvent(new Event('beforeunload'));
    target.dispatchEvent(new Event('pagehide'));
    expect(record.mock.calls.map(([kind]) => kind)).toEqual(['session_start', 'session_end']);
  });
});
