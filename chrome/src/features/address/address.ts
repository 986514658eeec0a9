// Turning typed text into something to open, and deriving what the strip shows for a URL.

import { serviceConfig } from '../../service/config';

export type InputKind = 'url' | 'search';

export interface ClassifiedInput {
  kind: InputKind;
  /** The normalised input: what opening it loads ("" when there is nothing to open). */
  target: string;
  /** The trimmed input. */
  query: string;
}

// Inputs that are used exactly as typed.
const WITH_SCHEME = /^[a-z][a-z0-9+.-]*:\/\//i;
const SPECIAL_SCHEME = /^(about|file|data):/i;
// Inputs that look like a host name (with optional port and path) and get "https://".
const DOTTED_HOST = /^([\w-]+\.)+[\w-]{2,}(:\d+)?(\/\S*)?$/i;
// Host literals: four decimal parts of 0 to 255, or an IPv6 address in brackets.
const IPV4_PART = '(25[0-5]|2[0-4]\\d|1\\d\\d|[1-9]?\\d)';
const IPV4 = new RegExp(`^${IPV4_PART}(\\.${IPV4_PART}){3}(:\\d+)?(\\/\\S*)?$`);
const IPV6 = /^\[[0-9a-f:.]*:[0-9a-f:.]*\](:\d+)?(\/\S*)?$/i;
const LOCALHOST = /^localhost(:\d+)?(\/\S*)?$/i;
// Hosts of this machine, which nearly never serve TLS: typed without a scheme they get
// "http://". The loopback IPv4 network is 127.0.0.0/8.
const LOOPBACK = /^(localhost|127(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}|\[::1\])(:\d+)?(\/\S*)?$/i;

const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;

/** A query trimmed and encoded as a URI component. */
export function encodeQuery(query: string): string {
  // encodeURIComponent throws on lone surrogates; they become U+FFFD first.
  return encodeURIComponent(query.trim().replace(LONE_SURROGATE, '\uFFFD'));
}

/** The service's search page for a query. */
export function searchUrl(query: string): string {
  return `${serviceConfig.serviceOrigin}/find?q=${encodeQuery(query)}`;
}

function asTyped(text: string): boolean {
  return WITH_SCHEME.test(text) || SPECIAL_SCHEME.test(text);
}

function looksLikeHost(text: string): boolean {
  return DOTTED_HOST.test(text) || LOCALHOST.test(text) || IPV4.test(text) || IPV6.test(text);
}

/**
 * What a tab opened at a page's request loads: the page's address as it is, when it is an http
 * or https URL or "about:blank", else "" for nothing. A page's address is never read as typed
 * text (no search, no added scheme): the shell passes on only these, and this holds the chrome
 * to the same rule.
 */
export function pageOpenedUrl(url: string): string {
  if (url === 'about:blank') {
    return url;
  }
  if (!URL.canParse(url)) {
    return '';
  }
  const { protocol } = new URL(url);
  return protocol === 'http:' || protocol === 'https:' ? url : '';
}

/**
 * What opening `input` loads: the input itself, an http address for this machine's hosts, an
 * https address for other hosts, a search, or "" for nothing.
 */
export function normalizeInput(input: string): string {
  const text = input.trim();
  if (text === '') {
    return '';
  }
  if (asTyped(text)) {
    return text;
  }
  if (looksLikeHost(text)) {
    return LOOPBACK.test(text) ? `http://${text}` : `https://${text}`;
  }
  return searchUrl(text);
}

export function classifyInput(input: string): ClassifiedInput {
  const query = input.trim();
  const isUrl = query !== '' && (asTyped(query) || looksLikeHost(query));
  return { kind: isUrl ? 'url' : 'search', target: normalizeInput(input), query };
}

function parseUrl(text: string): URL | null {
  try {
    return new URL(text);
  } catch {
    return null;
  }
}

/** The host a tab is labelled with: "www." dropped; the text itself when it is not a URL. */
export function displayHost(url: string): string {
  const parsed = parseUrl(url);
  if (!parsed) {
    return url === '' ? 'New Tab' : url;
  }
  const host = parsed.hostname.replace(/^www\./, '');
  return host === '' ? url : host;
}
