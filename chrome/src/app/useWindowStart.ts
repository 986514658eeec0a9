// The window's first tab: the tear-off seed's page (in the tab the shell built ahead for it,
// when it names one), or a start tab.

import { useEffect, useRef } from 'react';

import { isIncognitoWindow, tearoffSeed } from '../features/window/tearoff';
import type { WindowActions } from './useWindowController';

export function useWindowStart(actions: WindowActions): void {
  const started = useRef(false);
  useEffect(() => {
    if (started.current) {
      return;
    }
    started.current = true;
    isIncognitoWindow();
    const seed = tearoffSeed();
    const url = seed?.url ?? '';
    actions.openTab(url === '' ? undefined : url, seed?.tab);
  }, [actions]);
}
