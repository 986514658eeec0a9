// The site a tab shows, as tracker blocking knows it: the ASCII serialisation of its origin
// (the same text the shell derives from the address), and the host name the panel shows.

export function originOf(url: string): string {
  try {
    const parsed = new URL(url);
    if (parsed.protocol !== 'http:' && parsed.protocol !== 'https:') {
      return '';
    }
    return parsed.origin === 'null' ? '' : parsed.origin;
  } catch {
    return '';
  }
}

/** The host name of an origin ("" when it is none). */
export function originHost(origin: string): string {
  try {
    return new URL(origin).hostname;
  } catch {
    return '';
  }
}

/** Protection is on for an origin not in the set, and when there is no origin. */
export function protectionOn(origin: string, blockingOff: readonly string[]): boolean {
  return origin === '' || !blockingOff.includes(origin);
}
