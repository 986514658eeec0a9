// Picks from the suggestion panel. The shell's bridge keeps an event nobody listens to yet and
// hands it to the first listener, and picks go to every window: so the window listens for its
// whole life, and hands a pick to its omnibox only while there is one and the window has the
// focus (a pick comes from a press on the panel of the focused window).

import { useEffect, useRef } from 'react';

import { listen } from '../../shell/shell';

export interface PickRelay {
  /** The current omnibox's chooser; null while the window has no omnibox. */
  current: ((index: number) => void) | null;
}

/** The row index a pick payload names, or null. */
export function readPick(payload: unknown): number | null {
  const index = typeof payload === 'object' && payload !== null ? (payload as Record<string, unknown>).index : undefined;
  return typeof index === 'number' && Number.isSafeInteger(index) && index >= 0 ? index : null;
}

export function usePickRelay(): PickRelay {
  const relay = useRef<PickRelay>({ current: null });
  useEffect(
    () =>
      listen('omnibox://pick', (payload) => {
        const index = readPick(payload);
        const choose = relay.current.current;
        if (index !== null && choose && document.hasFocus()) {
          choose(index);
        }
      }),
    [],
  );
  return relay.current;
}
