// The window's first tab: the tear-off seed's page (in the tab the shell built ahead for it,
// when it names one), or a start tab. It is asked for in a layout effect, before the chrome's
// first paint: a passive effect would wait for that paint and a frame more, and the page is on
// screen only once its tab is. The content area is measured by then: the window's bounds
// effect comes first.

import { useLayoutEffect, useRef } from 'react';

import { isIncognitoWindow, tearoffSeed } from '../features/window/tearoff';
import type { WindowActions } from './useWindowController';

export function useWindowStart(actions: WindowActions): void {
  const started = useRef(false);
  useLayoutEffect(() => {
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
