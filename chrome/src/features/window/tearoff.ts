// The seed the shell gives a window it opens itself (a torn-off tab or a private window).

export interface TearoffSeed {
  url: string;
  incognito: boolean;
}

/** The seed in `globals`, or null when there is none or it has no string url. */
export function readTearoffSeed(globals: Record<string, unknown>): TearoffSeed | null {
  const seed = globals.__VESSARO_TEAROFF__;
  if (typeof seed !== 'object' || seed === null) {
    return null;
  }
  const { url, incognito } = seed as Record<string, unknown>;
  return typeof url === 'string' ? { url, incognito: incognito === true } : null;
}

export function tearoffSeed(): TearoffSeed | null {
  return readTearoffSeed(window as unknown as Record<string, unknown>);
}

let incognitoCache: boolean | undefined;

/** Whether this window is private; read once, since every tab it creates must agree. */
export function isIncognitoWindow(): boolean {
  incognitoCache ??= tearoffSeed()?.incognito ?? false;
  return incognitoCache;
}
