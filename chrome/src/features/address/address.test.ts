import { describe, expect, it } from 'vitest';

import { classifyInput, displayHost, normalizeInput, pageOpenedUrl, searchUrl } from './address';

const search = (q: string) => `https://vessaro.com/find?q=${q}`;

describe('normalizeInput', () => {
  it.each([
    ['localhost with a port opens over http', 'localhost:5173', 'http://localhost:5173'],
    ['localhost with a port and path opens over http', 'LOCALHOST:8080/a?b=1', 'http://LOCALHOST:8080/a?b=1'],
    ['bare localhost opens over http', 'localhost', 'http://localhost'],
    ['a loopback IPv4 address with a port and path opens over http', '127.0.0.1:8765/about.html', 'http://127.0.0.1:8765/about.html'],
    ['any address of the loopback network opens over http', '127.45.0.9', 'http://127.45.0.9'],
    ['the bracketed IPv6 loopback opens over http', '[::1]:8080/x', 'http://[::1]:8080/x'],
    ['another bracketed IPv6 literal opens over https', '[2001:db8::7]/a', 'https://[2001:db8::7]/a'],
    ['a host whose name only starts like loopback opens over https', '127.example.com', 'https://127.example.com'],
    ['a host named like localhost opens over https', 'localhost.example.com', 'https://localhost.example.com'],
    ['an IPv4 address with a one-digit last part opens over https', '10.0.0.1', 'https://10.0.0.1'],
    ['an IPv4 address with a port opens over https', '192.168.1.1:3000/x', 'https://192.168.1.1:3000/x'],
    ['an IPv4 part over 255 with a one-digit last part is a search', '300.1.1.1', search('300.1.1.1')],
    ['three numbers are a search', '1.2.3', search('1.2.3')],
    ['a decimal number with one digit after the point is a search', '1.5', search('1.5')],
    ['a decimal number with two digits after the point is an address', '10.25', 'https://10.25'],
    ['a plain domain opens over https', 'example.com', 'https://example.com'],
    ['surrounding spaces are trimmed', '  news.example.org/today  ', 'https://news.example.org/today'],
    ['dotted IPv4 with a two-character last label opens over https', '10.0.0.12', 'https://10.0.0.12'],
    ['a domain with a path containing a space is a search', 'example.com/a b', search('example.com%2Fa%20b')],
    ['about: opens exactly as typed', 'about:blank', 'about:blank'],
    ['file: opens exactly as typed', 'File:///tmp/x.html', 'File:///tmp/x.html'],
    ['data: opens exactly as typed', 'data:text/plain,hi', 'data:text/plain,hi'],
    ['any scheme with :// opens unchanged', 'foo+bar.baz-1://whatever here', 'foo+bar.baz-1://whatever here'],
    ['ftp:// opens unchanged', 'ftp://files.example.com', 'ftp://files.example.com'],
    ['a single word is a search', 'weather', search('weather')],
    ['a one-letter top-level label is a search', 'example.c', search('example.c')],
    ['an empty input gives nothing to open', '   ', ''],
  ])('%s', (_case, input, expected) => {
    expect(normalizeInput(input)).toBe(expected);
  });
});

describe('pageOpenedUrl', () => {
  it.each([
    ['an https page', 'https://example.com/a?b', 'https://example.com/a?b'],
    ['an http page', 'http://127.0.0.2:8080/', 'http://127.0.0.2:8080/'],
    ['a blank page', 'about:blank', 'about:blank'],
    ['a host without scheme is no address', 'example.com', ''],
    ['words are not searched for', 'free prizes', ''],
    ['a local file', 'file:///etc/passwd', ''],
    ['a data page', 'data:text/html,<p>hi', ''],
    ['a script', 'javascript:alert(1)', ''],
    ['another about page', 'about:srcdoc', ''],
    ['nothing', '', ''],
  ])('%s', (_case, url, expected) => {
    expect(pageOpenedUrl(url)).toBe(expected);
  });
});

describe('searchUrl', () => {
  it.each([
    ['keeps the unreserved marks', "a-b_c.d!e~f*g'h(i)j", "a-b_c.d!e~f*g'h(i)j"],
    ['encodes reserved characters and spaces', 'c++ & c#?', 'c%2B%2B%20%26%20c%23%3F'],
    ['encodes non-ASCII text as UTF-8', 'café', 'caf%C3%A9'],
    ['survives a lone surrogate', 'x\uD800', 'x%EF%BF%BD'],
  ])('%s', (_case, query, encoded) => {
    expect(searchUrl(query)).toBe(search(encoded));
  });
});

describe('classifyInput', () => {
  it.each([
    ['localhost:3000', 'url', 'http://localhost:3000'],
    ['about:config', 'url', 'about:config'],
    ['chrome-extension://abc', 'url', 'chrome-extension://abc'],
    ['1.2.3.4', 'url', 'https://1.2.3.4'],
    ['127.0.0.1:8765', 'url', 'http://127.0.0.1:8765'],
    ['how tall is everest', 'search', search('how%20tall%20is%20everest')],
    ['', 'search', ''],
  ])('%j is a %s input', (input, kind, target) => {
    expect(classifyInput(` ${input} `)).toEqual({ kind, target, query: input });
  });
});

describe('displayHost', () => {
  it.each([
    ['https://www.example.com/path', 'example.com'],
    ['https://www.www.example.com', 'www.example.com'],
    ['http://localhost:8080/', 'localhost'],
    ['about:blank', 'about:blank'],
    ['not a url', 'not a url'],
    ['', 'New Tab'],
  ])('%j shows as %j', (url, host) => {
    expect(displayHost(url)).toBe(host);
  });
});
