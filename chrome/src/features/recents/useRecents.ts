// The window's recents list as React state.

import { useCallback, useState } from 'react';

import { pushRecent } from './recents';

export function useRecents(): { recents: string[]; remember: (url: string) => void } {
  const [recents, setRecents] = useState<string[]>([]);
  const remember = useCallback((url: string) => setRecents((list) => pushRecent(list, url)), []);
  return { recents, remember };
}
