import { describe, expect, it } from 'vitest';

import siteOrigins from '../../../../tests/data/site_origins.json';

import { findBarPlacement, panelPlacement, selfSize } from './geometry';
import { emailUrl, messageUrl } from './share';
import { originHost, originOf, protectionOn } from './siteInfo';

describe('panel anchoring', () => {
  it.each([
    ['under a button', { right: 900, bottom: 80 }, 320, { x: 580, y: 86, ax: 900, ay: 86 }],
    ['near the left edge', { right: 100, bottom: 40 }, 320, { x: 8, y: 46, ax: 100, ay: 46 }],
    ['without a button', null, 300, { x: 8, y: 56, ax: 220, ay: 56 }],
  ])('opens %s', (_case, button, width, expected) => {
    expect(panelPlacement(button, width)).toEqual({ ...expected, width, height: 140 });
  });

  it.each([
    ['a wide content area', { x: 0, y: 80, width: 1200, height: 700 }, { x: 844, y: 90 }],
    ['a narrow one', { x: 0, y: 80, width: 300, height: 700 }, { x: 8, y: 90 }],
  ])('puts the find bar at the top right of %s', (_case, content, expected) => {
    expect(findBarPlacement(content)).toEqual({ ...expected, width: 340, height: 44 });
  });
});

describe('self-sizing', () => {
  const anchor = { ax: 900, ay: 86 };
  it.each([
    ['rounds up and grows leftward from the anchor', { scrollWidth: 319.2, scrollHeight: 200.1 }, null, anchor, { x: 580, y: 86, width: 320, height: 201 }],
    ['caps at 460 × 560', { scrollWidth: 900, scrollHeight: 2000 }, null, anchor, { x: 440, y: 86, width: 460, height: 560 }],
    ['never starts left of 8', { scrollWidth: 320, scrollHeight: 100 }, null, { ax: 100, ay: 46 }, { x: 8, y: 46, width: 320, height: 100 }],
    ['uses 0 without an anchor', { scrollWidth: 300, scrollHeight: 100 }, null, { ax: '900' }, { x: 0, y: 0, width: 300, height: 100 }],
    ['skips an empty measure', { scrollWidth: 0, scrollHeight: 100 }, null, anchor, null],
    ['skips a change of at most 2 px', { scrollWidth: 322, scrollHeight: 98 }, { width: 320, height: 100 }, anchor, null],
    ['sends a change of 3 px in one direction', { scrollWidth: 320, scrollHeight: 103 }, { width: 320, height: 100 }, anchor, { x: 580, y: 86, width: 320, height: 103 }],
  ])('%s', (_case, measured, last, anchorPoint, expected) => {
    expect(selfSize(measured, last, anchorPoint)).toEqual(expected);
  });
});

describe('share addresses', () => {
  it.each([
    ['a plain page', 'https://a.example/', 'A page', 'mailto:?subject=A%20page&body=https%3A%2F%2Fa.example%2F', 'sms:&body=https%3A%2F%2Fa.example%2F'],
    [
      'a url with & and #, a title with a newline',
      'https://a.example/?x=1&y=2#top',
      'Two\nlines',
      'mailto:?subject=Two%0Alines&body=https%3A%2F%2Fa.example%2F%3Fx%3D1%26y%3D2%23top',
      'sms:&body=https%3A%2F%2Fa.example%2F%3Fx%3D1%26y%3D2%23top',
    ],
    ['no title, non-ASCII', 'https://bücher.example/ü', '', 'mailto:?subject=https%3A%2F%2Fb%C3%BCcher.example%2F%C3%BC&body=https%3A%2F%2Fb%C3%BCcher.example%2F%C3%BC', 'sms:&body=https%3A%2F%2Fb%C3%BCcher.example%2F%C3%BC'],
    ['a lone surrogate', 'https://a/', '\uD800', 'mailto:?subject=%EF%BF%BD&body=https%3A%2F%2Fa%2F', 'sms:&body=https%3A%2F%2Fa%2F'],
  ])('%s', (_case, url, title, email, message) => {
    expect(emailUrl(url, title)).toBe(email);
    expect(messageUrl(url)).toBe(message);
  });
});

describe('site origins', () => {
  // The same texts the shell's URL parser gives (see the content blocking tests).
  it.each([
    ['http://127.0.0.1:8000/page', 'http://127.0.0.1:8000', '127.0.0.1'],
    ['https://example.com:443/x', 'https://example.com', 'example.com'],
    ['http://EXAMPLE.Com:80/', 'http://example.com', 'example.com'],
    ['https://bücher.example/', 'https://xn--bcher-kva.example', 'xn--bcher-kva.example'],
    ['about:blank', '', ''],
    ['file:///etc/hosts', '', ''],
    ['not a url', '', ''],
  ])('%s has the origin "%s"', (url, origin, host) => {
    expect(originOf(url)).toBe(origin);
    expect(originHost(origin)).toBe(host);
  });

  it.each(siteOrigins.cases)('derives the origin of $url as the shell does', ({ url, origin }) => {
    expect(originOf(url)).toBe(origin);
  });

  it.each([
    ['', [], true],
    ['http://a', [], true],
    ['http://a', ['http://a'], false],
    ['', ['http://a'], true],
  ])('protection for "%s" with %j is %s', (origin, list, on) => {
    expect(protectionOn(origin, list)).toBe(on);
  });
});
