// What the window sends its suggestion panel with every render, and the panel's reading of
// it. The panel takes nothing on trust: a payload that is no object draws nothing new, rows
// without their fields are skipped (keeping the index a pick reports), strings are cut, and
// only the theme's own token names with plain colour values are applied.

import type { ThemeMode } from '../theme/moods';
import { TOKEN_NAMES, type ThemeTokens } from '../theme/tokens';
import { rowLabel, type SuggestionItem, type SuggestionKind } from './suggestions';

export interface RenderRow {
  key: string;
  title: string;
  subtitle: string;
  kind: SuggestionKind;
  favicon?: string;
  label: string;
}

export interface RenderPayload {
  items: RenderRow[];
  highlight: number;
  tokens: ThemeTokens;
  mode: ThemeMode;
}

export function buildRenderPayload(rows: readonly SuggestionItem[], highlight: number, tokens: ThemeTokens, mode: ThemeMode): RenderPayload {
  return {
    items: rows.map(({ key, title, subtitle, kind, favicon }) => ({
      key,
      title,
      subtitle,
      kind,
      ...(favicon ? { favicon } : {}),
      label: rowLabel({ key, kind }),
    })),
    highlight,
    tokens,
    mode,
  };
}

/** A row the panel draws, with its place in the payload (what a press on it picks). */
export interface PanelRow extends RenderRow {
  index: number;
}

export interface PanelContent {
  rows: PanelRow[];
  highlight: number;
  tokens?: Partial<ThemeTokens>;
  mode?: ThemeMode;
}

const MAX_ROWS = 100;
const MAX_TEXT = 500;
/** Tab icons arrive as PNG data of at most 32 KiB. */
const MAX_ICON = 48 * 1024;
const KINDS: readonly string[] = ['math', 'action', 'open-tab', 'prediction', 'recent'];
// Colours and gradients as the theme writes them: no quotes, no addresses, no other rules.
const THEME_VALUE = /^[#a-z0-9(),.%\s/-]+$/i;

function themeValue(value: unknown): string | null {
  if (typeof value !== 'string' || value.length > 200) {
    return null;
  }
  const trimmed = value.trim();
  return THEME_VALUE.test(trimmed) && !/url\(/i.test(trimmed) ? trimmed : null;
}

const text = (value: unknown): string | null => (typeof value === 'string' ? value.slice(0, MAX_TEXT) : null);

function readRow(value: unknown, index: number): PanelRow | null {
  if (typeof value !== 'object' || value === null) {
    return null;
  }
  const row = value as Record<string, unknown>;
  const key = text(row.key);
  const title = text(row.title);
  const subtitle = text(row.subtitle);
  const label = text(row.label);
  if (key === null || title === null || subtitle === null || label === null || typeof row.kind !== 'string' || !KINDS.includes(row.kind)) {
    return null;
  }
  const favicon =
    typeof row.favicon === 'string' && row.favicon.startsWith('data:image/') && row.favicon.length <= MAX_ICON ? row.favicon : undefined;
  return { key, title, subtitle, kind: row.kind as SuggestionKind, label, index, ...(favicon ? { favicon } : {}) };
}

export function readRenderPayload(payload: unknown): PanelContent | null {
  if (typeof payload !== 'object' || payload === null || Array.isArray(payload)) {
    return null;
  }
  const record = payload as Record<string, unknown>;
  const items = Array.isArray(record.items) ? record.items.slice(0, MAX_ROWS) : [];
  const rows = items.map(readRow).filter((row): row is PanelRow => row !== null);
  const highlight = typeof record.highlight === 'number' && Number.isInteger(record.highlight) ? record.highlight : -1;
  const content: PanelContent = { rows, highlight };
  if (typeof record.tokens === 'object' && record.tokens !== null) {
    const given = record.tokens as Record<string, unknown>;
    const tokens: Partial<ThemeTokens> = {};
    for (const name of TOKEN_NAMES) {
      const value = themeValue(given[name]);
      if (value !== null) {
        tokens[name] = value;
      }
    }
    content.tokens = tokens;
  }
  if (record.mode === 'light' || record.mode === 'dark') {
    content.mode = record.mode;
  }
  return content;
}
