// The prediction endpoint's answers, chosen by query. Every shape the chrome reads is here,
// and the failures it must survive. Any other query gets a few predictions made from it.

export const APP_ORIGIN = 'vessaro://app';

const json = { 'content-type': 'application/json', 'access-control-allow-origin': APP_ORIGIN };

function answer(response, status, headers, body) {
  response.writeHead(status, { 'cache-control': 'no-store', ...headers });
  response.end(body);
}

/** Answers by query: [status, headers, body], or a function that answers itself. */
export const SUGGEST_TABLE = {
  // The suggestion form: [query, [titles...]].
  weather: [200, json, JSON.stringify(['weather', ['weather today', 'weather tomorrow', 'weather radar']])],
  // A list of strings and objects under "suggestions".
  cats: [200, json, JSON.stringify({ suggestions: ['cats videos', { text: 'cats and dogs' }, 'cat food'] })],
  // Results with addresses under "results".
  docs: [
    200,
    json,
    JSON.stringify({
      results: [
        { title: 'Docs home', url: 'https://docs.example/' },
        { title: 'Docs search', url: 'javascript:alert(1)' },
      ],
    }),
  ],
  servererror: [500, json, JSON.stringify(['servererror', ['never shown']])],
  notjson: [200, json, '<html>not json'],
  wrongtype: [200, { ...json, 'content-type': 'text/html' }, JSON.stringify(['wrongtype', ['never shown']])],
  nocors: [200, { 'content-type': 'application/json' }, JSON.stringify(['nocors', ['never shown']])],
  huge: [200, json, JSON.stringify({ suggestions: Array.from({ length: 100_000 }, (_, n) => `huge ${n} padding`) })],
  deep: [200, json, '['.repeat(100_000) + ']'.repeat(100_000)],
  longtitle: [200, json, JSON.stringify([{ title: 'x'.repeat(100_000) }])],
  // An answer that comes 3 seconds late: the chrome has moved on by then.
  late: (response) => {
    const timer = setTimeout(() => answer(response, 200, json, JSON.stringify(['late', ['late answer']])), 3000);
    response.on('close', () => clearTimeout(timer));
  },
};

export function suggestAnswer(query, response) {
  const key = query.trim().toLowerCase();
  const entry = Object.hasOwn(SUGGEST_TABLE, key) ? SUGGEST_TABLE[key] : null;
  if (typeof entry === 'function') {
    entry(response);
    return;
  }
  if (entry) {
    answer(response, ...entry);
    return;
  }
  const q = query.trim().slice(0, 100);
  answer(response, 200, json, JSON.stringify([q, [`${q} meaning`, `${q} near me`, `${q} news`]]));
}
