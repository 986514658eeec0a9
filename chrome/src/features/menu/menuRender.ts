// What a "menu://render" payload asks the menu overlay page to draw. Items without a string key
// and label are dropped; texts are bounded.

export interface MenuItem {
  key: string;
  label: string;
  danger: boolean;
}

export interface MenuRender {
  items: MenuItem[];
  name?: string;
  note?: string;
  tokens: Record<string, string>;
  mode?: 'light' | 'dark';
}

const TEXT_LIMIT = 200;
const ITEM_LIMIT = 100;

function record(value: unknown): Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value) ? (value as Record<string, unknown>) : {};
}

function bounded(value: unknown): string | undefined {
  return typeof value === 'string' ? value.slice(0, TEXT_LIMIT) : undefined;
}

export function readMenuRender(payload: unknown): MenuRender {
  const raw = record(payload);
  const items = (Array.isArray(raw.items) ? raw.items : []).slice(0, ITEM_LIMIT).flatMap((entry): MenuItem[] => {
    const item = record(entry);
    const key = bounded(item.key);
    const label = bounded(item.label);
    return key !== undefined && label !== undefined ? [{ key, label, danger: item.danger === true }] : [];
  });
  const tokens: Record<string, string> = {};
  for (const [name, value] of Object.entries(record(raw.tokens))) {
    // Only the theme's custom properties, never other style properties.
    if (/^--[a-z0-9-]{1,40}$/.test(name) && typeof value === 'string' && value.length <= 100) {
      tokens[name] = value;
    }
  }
  const name = bounded(raw.name);
  const note = bounded(raw.note);
  return {
    items,
    tokens,
    ...(name !== undefined ? { name } : {}),
    ...(note !== undefined ? { note } : {}),
    ...(raw.mode === 'light' || raw.mode === 'dark' ? { mode: raw.mode } : {}),
  };
}
