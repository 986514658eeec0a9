// Whether the desktop composites windows, as the shell states it in the web view's
// configuration line. Without compositing a panel's page cannot be transparent, so overlay
// pages fill their view instead of floating a card with a shadow on it. Missing means true.

export function isComposited(globals: Record<string, unknown> = globalThis as unknown as Record<string, unknown>): boolean {
  const config = globals.__VESSARO_SHELL_CONFIG__;
  if (typeof config !== 'object' || config === null) {
    return true;
  }
  return (config as Record<string, unknown>).composited !== false;
}
