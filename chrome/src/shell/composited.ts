// Whether the desktop composites windows. Without a compositing manager the transparent
// pixels of a panel window show black, so overlay and tool pages then fill their view, square,
// opaque and without a shadow, instead of floating a card on it. The shell states it in the
// configuration line of panel web views; a page without the statement (a browser window, or no
// shell) takes it as composited.

export function readComposited(line: unknown): boolean {
  if (typeof line !== 'object' || line === null) {
    return true;
  }
  return (line as Record<string, unknown>).composited !== false;
}

export function isComposited(globals: Record<string, unknown> = globalThis as unknown as Record<string, unknown>): boolean {
  return readComposited(globals.__VESSARO_SHELL_CONFIG__);
}
