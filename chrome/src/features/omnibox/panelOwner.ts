// The window a suggestion panel belongs to, from the global the shell defines in the panel's
// web view; null when there is none.

export function readPanelOwner(globals: Record<string, unknown>): string | null {
  const overlay = globals.__VESSARO_OMNIBOX_OVERLAY__;
  const owner = typeof overlay === 'object' && overlay !== null ? (overlay as Record<string, unknown>).owner : undefined;
  return typeof owner === 'string' && owner !== '' && owner.length <= 200 ? owner : null;
}
