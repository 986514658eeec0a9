// The window's recents list as React state.

import { useCallback, useState } from 'react';

import { pushRecent } from './recents';

export function useRecents(): {
  recents: string[];
  remember: (url: string) => void;
  /** Takes a whole list (the stored one, at the window's start). */
  replaceRecents: (list: string[]) => void;
} {
  const [recents, setRecents] = useState<string[]>([]);
  const remember = useCallback((url: string) => setRecents((list) => pushRecent(list, url)), []);
  const replaceRecents = useCallback((list: string[]) => setRecents(list), []);
  return { recents, remember, replaceRecents };
}
