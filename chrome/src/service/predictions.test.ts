// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';

import { fetchPredictions, predictionsUrl, readPredictions } from './predictions';

describe('readPredictions', () => {
  it.each([
    ['the suggestion form', ['q', [' alpha ', 'Alpha', '', 7, 'beta']], [{ title: 'alpha' }, { title: 'beta' }]],
    ['the suggestion form keeps six', ['q', ['a', 'b', 'c', 'd', 'e', 'f', 'g']], ['a', 'b', 'c', 'd', 'e', 'f'].map((title) => ({ title }))],
    ['the suggestion form ignores further members', ['q', ['a'], ['desc'], ['https://x.test/']], [{ title: 'a' }]],
    ['a plain array of strings', ['one', ' two ', 'ONE'], [{ title: 'one' }, { title: 'two' }]],
    ['an array whose first element is a string but second is not a list', ['one', 'two'], [{ title: 'one' }, { title: 'two' }]],
    ['the suggestions member', { suggestions: ['x', { text: 'y' }] }, [{ title: 'x' }, { title: 'y' }]],
    [
      'the results member with addresses',
      { results: [{ title: 'Docs', url: 'https://docs.test/' }, { title: 'Docs', url: 'https://other.test/' }, { title: 'Docs', url: 'https://docs.test/' }] },
      [
        { title: 'Docs', url: 'https://docs.test/' },
        { title: 'Docs', url: 'https://other.test/' },
      ],
    ],
    ['suggestions before results', { suggestions: ['s'], results: ['r'] }, [{ title: 's' }]],
    [
      'the first non-empty title field, and href when url is no web address',
      [{ title: ' ', text: '', value: 'v', label: 'l', href: 'HTTP://h.test/a', url: 'ftp://f.test/' }],
      [{ title: 'v', url: 'HTTP://h.test/a' }],
    ],
    ['label and name', [{ label: 'l' }, { name: 'n' }], [{ title: 'l' }, { title: 'n' }]],
    ['script and data addresses are searches', [{ title: 'a', url: 'javascript:alert(1)' }, { title: 'b', url: 'data:text/html,x' }], [{ title: 'a' }, { title: 'b' }]],
    ['objects without a title, arrays, numbers and nulls are skipped', [{ url: 'https://x.test/' }, ['a'], 3, null, 'ok'], [{ title: 'ok' }]],
    ['a number', 5, []],
    ['null', null, []],
    ['a string', 'text', []],
    ['an object of another shape', { items: ['a'] }, []],
    ['suggestions that are no list', { suggestions: 'a' }, []],
  ])('%s', (_case, value, expected) => {
    expect(readPredictions(value)).toEqual(expected);
  });

  it('cuts long titles and refuses long addresses', () => {
    const [prediction] = readPredictions([{ title: 'x'.repeat(100_000), url: `https://a.test/${'p'.repeat(5000)}` }]);
    expect(prediction).toEqual({ title: 'x'.repeat(200) });
  });

  it('does not cut a title inside a surrogate pair', () => {
    const [prediction] = readPredictions([`${'x'.repeat(199)}😀😀`]);
    expect(prediction?.title).toBe('x'.repeat(199));
  });
});

function answer(body: BodyInit | null, init: ResponseInit = {}): Response {
  return new Response(body, { status: 200, headers: { 'content-type': 'application/json' }, ...init });
}

async function predictionsFrom(response: Response | Promise<Response> | Error) {
  const fetch = vi.fn(() => (response instanceof Error ? Promise.reject(response) : Promise.resolve(response)));
  const result = await fetchPredictions(' two words ', { signal: new AbortController().signal, origin: 'http://127.0.0.1:9', fetch });
  return { result, fetch };
}

describe('fetchPredictions', () => {
  it('asks the endpoint for JSON with the trimmed, encoded query', async () => {
    const { result, fetch } = await predictionsFrom(answer('["two words", ["two words apart"]]'));
    expect(result).toEqual([{ title: 'two words apart' }]);
    expect(fetch).toHaveBeenCalledTimes(1);
    const [url, init] = fetch.mock.calls[0] as unknown as [string, RequestInit];
    expect(url).toBe('http://127.0.0.1:9/find/suggest?q=two%20words');
    expect(init.headers).toEqual({ accept: 'application/json' });
    expect(init.signal).toBeInstanceOf(AbortSignal);
  });

  it.each([
    ['an HTTP error', () => answer('["a"]', { status: 500 })],
    ['another content type', () => answer('["a"]', { headers: { 'content-type': 'text/html' } })],
    ['no content type', () => new Response('["a"]')],
    ['no JSON', () => answer('<html>')],
    ['a body over 256 KiB', () => answer(JSON.stringify(['a'.repeat(300 * 1024)]))],
    ['a 2 MB body', () => answer(JSON.stringify({ suggestions: Array(100_000).fill('abcdefghijklmnopqrst') }))],
    ['a declared length over the limit', () => answer('["a"]', { headers: { 'content-type': 'application/json', 'content-length': '999999999' } })],
    ['nesting deeper than the parser goes', () => answer('['.repeat(200_000) + ']'.repeat(200_000))],
    ['a network failure', () => new TypeError('failed')],
  ])('%s gives no predictions', async (_case, make) => {
    expect((await predictionsFrom(make())).result).toEqual([]);
  });

  it('takes JSON types with parameters and +json types', async () => {
    expect((await predictionsFrom(answer('["b"]', { headers: { 'content-type': 'Application/JSON; charset=utf-8' } }))).result).toEqual([{ title: 'b' }]);
    expect((await predictionsFrom(answer('["c"]', { headers: { 'content-type': 'application/suggest+json' } }))).result).toEqual([{ title: 'c' }]);
  });

  it('gives none when the request was aborted while the body arrived', async () => {
    const controller = new AbortController();
    const fetch = vi.fn(async () => {
      controller.abort();
      return answer('["late"]');
    });
    expect(await fetchPredictions('ab', { signal: controller.signal, fetch })).toEqual([]);
  });

  it('names the service origin by default', () => {
    expect(predictionsUrl('a&b')).toBe('https://vessaro.com/find/suggest?q=a%26b');
  });
});
