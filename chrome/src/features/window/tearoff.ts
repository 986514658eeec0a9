// The seed the shell gives a window it opens itself (a torn-off tab, a private window, or the
// main window with the page the command line gave).

export interface TearoffSeed {
  url: string;
  incognito: boolean;
  /** The id of the tab the shell built ahead for `url`, which the first tab takes. */
  tab?: string;
}

const TAB_ID = /^[A-Za-z0-9_-]{1,64}$/;

/** The seed in `globals`, or null when there is none or it has no string url. */
export function readTearoffSeed(globals: Record<string, unknown>): TearoffSeed | null {
  const seed = globals.__VESSARO_TEAROFF__;
  if (typeof seed !== 'object' || seed === null) {
    return null;
  }
  const { url, incognito, tab } = seed as Record<string, unknown>;
  if (typeof url !== 'string') {
    return null;
  }
  const read: TearoffSeed = { url, incognito: incognito === true };
  if (typeof tab === 'string' && TAB_ID.test(tab)) {
    read.tab = tab;
  }
  return read;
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
