// What this web view shows, decided once when the bundle loads from the globals the shell
// defines in overlay web views.

export type PageMode =
  | { kind: 'omnibox-overlay' }
  | { kind: 'menu-overlay'; owner: string }
  | { kind: 'tool-overlay'; tool: string; data: unknown; owner: string }
  | { kind: 'browser-window' };

export const pageModeClass: Record<PageMode['kind'], string | null> = {
  'omnibox-overlay': 'omnibox-overlay-root',
  'menu-overlay': 'menu-overlay-root',
  'tool-overlay': 'tool-overlay-root',
  'browser-window': null,
};

export function detectPageMode(globals: Record<string, unknown>): PageMode {
  if ('__VESSARO_OMNIBOX_OVERLAY__' in globals) {
    return { kind: 'omnibox-overlay' };
  }
  if ('__VESSARO_MENU_OVERLAY__' in globals) {
    const menu = globals.__VESSARO_MENU_OVERLAY__;
    const owner = typeof menu === 'object' && menu !== null ? (menu as Record<string, unknown>).owner : undefined;
    return { kind: 'menu-overlay', owner: typeof owner === 'string' && owner !== '' ? owner : 'main' };
  }
  if ('__VESSARO_TOOL_OVERLAY__' in globals) {
    const tool = globals.__VESSARO_TOOL_OVERLAY__;
    const record = typeof tool === 'object' && tool !== null ? (tool as Record<string, unknown>) : {};
    return {
      kind: 'tool-overlay',
      tool: typeof record.tool === 'string' ? record.tool : '',
      data: record.data,
      owner: typeof record.owner === 'string' ? record.owner : '',
    };
  }
  return { kind: 'browser-window' };
}
