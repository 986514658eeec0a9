// The service's query predictions: the endpoint client and the reader of its answers. Every
// failure (an HTTP error, another content type, a body that is too large or no JSON, an abort)
// gives no predictions.

import { encodeQuery } from '../features/address/address';
import { serviceConfig } from './config';

export interface Prediction {
  title: string;
  /** An http or https address the prediction leads to; absent for a search. */
  url?: string;
}

export const MAX_PREDICTIONS = 6;
/** Answers larger than this give no predictions. */
export const MAX_ANSWER_BYTES = 256 * 1024;
/** Longer titles are cut; longer addresses are not taken (the prediction becomes a search). */
export const MAX_TITLE_LENGTH = 200;
export const MAX_URL_LENGTH = 2048;

const WEB_URL = /^https?:\/\//i;

function webUrl(value: unknown): string | undefined {
  return typeof value === 'string' && WEB_URL.test(value) && value.length <= MAX_URL_LENGTH ? value : undefined;
}

function cutTitle(title: string): string {
  const trimmed = title.trim();
  if (trimmed.length <= MAX_TITLE_LENGTH) {
    return trimmed;
  }
  // Not in the middle of a surrogate pair.
  const cut = trimmed.slice(0, MAX_TITLE_LENGTH);
  return /[\uD800-\uDBFF]$/.test(cut) ? cut.slice(0, -1) : cut;
}

const TITLE_FIELDS = ['title', 'text', 'value', 'label', 'name'] as const;

function objectTitle(record: Record<string, unknown>): string {
  for (const field of TITLE_FIELDS) {
    const value = record[field];
    if (typeof value === 'string' && value.trim() !== '') {
      return value;
    }
  }
  return '';
}

function isOpenSearchForm(value: unknown): value is [string, unknown[], ...unknown[]] {
  return Array.isArray(value) && value.length >= 2 && typeof value[0] === 'string' && Array.isArray(value[1]);
}

/** The predictions an answer's JSON value holds: at most six, without repeats. */
export function readPredictions(value: unknown): Prediction[] {
  const predictions: Prediction[] = [];
  const seen = new Set<string>();
  const add = (prediction: Prediction, key: string) => {
    if (predictions.length < MAX_PREDICTIONS && !seen.has(key)) {
      seen.add(key);
      predictions.push(prediction);
    }
  };

  if (isOpenSearchForm(value)) {
    for (const entry of value[1]) {
      if (predictions.length >= MAX_PREDICTIONS) {
        break;
      }
      if (typeof entry === 'string') {
        const title = cutTitle(entry);
        if (title !== '') {
          add({ title }, title.toLowerCase());
        }
      }
    }
    return predictions;
  }

  const record = typeof value === 'object' && value !== null ? (value as Record<string, unknown>) : null;
  const list = Array.isArray(value)
    ? value
    : Array.isArray(record?.suggestions)
      ? record.suggestions
      : Array.isArray(record?.results)
        ? record.results
        : null;
  if (!list) {
    return predictions;
  }
  for (const entry of list as unknown[]) {
    if (predictions.length >= MAX_PREDICTIONS) {
      break;
    }
    if (typeof entry === 'string') {
      const title = cutTitle(entry);
      if (title !== '') {
        add({ title }, `title:${title.toLowerCase()}`);
      }
    } else if (typeof entry === 'object' && entry !== null && !Array.isArray(entry)) {
      const fields = entry as Record<string, unknown>;
      const title = cutTitle(objectTitle(fields));
      if (title === '') {
        continue;
      }
      const url = webUrl(fields.url) ?? webUrl(fields.href);
      if (url) {
        add({ title, url }, `url:${url}`);
      } else {
        add({ title }, `title:${title.toLowerCase()}`);
      }
    }
  }
  return predictions;
}

/** The endpoint's address for a query. */
export function predictionsUrl(query: string, origin = serviceConfig.serviceOrigin): string {
  return `${origin}/find/suggest?q=${encodeQuery(query)}`;
}

function isJsonType(contentType: string | null): boolean {
  const essence = (contentType ?? '').split(';')[0]!.trim().toLowerCase();
  return essence === 'application/json' || /^[a-z0-9.+-]+\/[a-z0-9.+-]*\+json$/.test(essence);
}

/** The body as text, or null when it is larger than `limit` bytes. */
async function boundedText(response: Response, limit: number): Promise<string | null> {
  const declared = Number(response.headers.get('content-length'));
  if (Number.isFinite(declared) && declared > limit) {
    return null;
  }
  if (!response.body) {
    const text = await response.text();
    return new TextEncoder().encode(text).length > limit ? null : text;
  }
  const reader = response.body.getReader();
  const chunks: Uint8Array[] = [];
  let size = 0;
  for (;;) {
    const { done, value } = await reader.read();
    if (done) {
      break;
    }
    size += value.byteLength;
    if (size > limit) {
      await reader.cancel().catch(() => {});
      return null;
    }
    chunks.push(value);
  }
  const body = new Uint8Array(size);
  let at = 0;
  for (const chunk of chunks) {
    body.set(chunk, at);
    at += chunk.byteLength;
  }
  return new TextDecoder().decode(body);
}

export interface PredictionRequest {
  signal: AbortSignal;
  origin?: string;
  fetch?: typeof fetch;
}

/** Asks the service for predictions of `query`; resolves with none on any failure. */
export async function fetchPredictions(query: string, request: PredictionRequest): Promise<Prediction[]> {
  const { signal, origin, fetch: fetchImpl = fetch } = request;
  try {
    const response = await fetchImpl(predictionsUrl(query, origin), {
      method: 'GET',
      headers: { accept: 'application/json' },
      signal,
      credentials: 'omit',
      cache: 'no-store',
    });
    if (!response.ok || !isJsonType(response.headers.get('content-type'))) {
      return [];
    }
    const text = await boundedText(response, MAX_ANSWER_BYTES);
    if (text === null || signal.aborted) {
      return [];
    }
    return readPredictions(JSON.parse(text));
  } catch {
    // Network errors, aborts, JSON the parser refuses (also nesting too deep for it).
    return [];
  }
}
