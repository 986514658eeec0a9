// Whether the desktop composites windows. Without a compositing manager the transparent
// pixels of a panel window show black, so overlay and tool pages then draw square, opaque and
// without a shadow. The shell states it in the configuration line of panel web views; a page
// without the statement (a browser window, or no shell) takes it as composited.

export function readComposited(line: unknown): boolean {
  if (typeof line !== 'object' || line === null) {
    return true;
  }
  return (line as Record<string, unknown>).composited !== false;
}

export function isComposited(): boolean {
  return readComposited(typeof window === 'undefined' ? undefined : window.__VESSARO_SHELL_CONFIG__);
}
