// The window's side of the suggestion panel: while the list is visible, the panel is placed
// under the field and sent the rows (again 70 and 200 ms later, for a panel page still
// loading); it is parked when the list closes or empties and when the omnibox goes away. A
// window resize, and the end of the toolbar's slide-in, place it again.

import { useCallback, useEffect, useRef, type RefObject } from 'react';

import { invokeQuiet } from '../../shell/shell';
import type { ThemeMode } from '../theme/moods';
import type { ThemeTokens } from '../theme/tokens';
import { buildRenderPayload, type RenderPayload } from './renderPayload';
import { panelHeight, type SuggestionItem } from './suggestions';
import { RenderRepeats } from './timers';

/**
 * The element's layout box in the page: offsets ignore transforms, so the toolbar's slide-in
 * (which starts 6 px higher) does not move the panel.
 */
export function layoutBox(element: HTMLElement): { x: number; y: number; width: number; height: number } {
  let x = 0;
  let y = 0;
  for (let at: HTMLElement | null = element; at; at = at.offsetParent as HTMLElement | null) {
    x += at.offsetLeft;
    y += at.offsetTop;
  }
  return { x, y, width: element.offsetWidth, height: element.offsetHeight };
}

export interface SuggestionPanelInputs {
  /** The window label; null without the shell (the list is then drawn in the page). */
  owner: string | null;
  visible: boolean;
  rows: readonly SuggestionItem[];
  highlight: number;
  tokens: ThemeTokens;
  mode: ThemeMode;
  /** The omnibox's outer box. */
  box: RefObject<HTMLElement | null>;
}

export function useSuggestionPanel({ owner, visible, rows, highlight, tokens, mode, box }: SuggestionPanelInputs): void {
  const repeats = useRef<RenderRepeats<RenderPayload> | null>(null);
  const shown = useRef(false);
  const latest = useRef({ visible, rows, highlight, tokens, mode });
  latest.current = { visible, rows, highlight, tokens, mode };

  useEffect(() => {
    if (owner === null) {
      return undefined;
    }
    const sender = new RenderRepeats<RenderPayload>((payload) => invokeQuiet('omnibox_render', { owner, payload }));
    repeats.current = sender;
    return () => {
      sender.stop();
      repeats.current = null;
      shown.current = false;
      invokeQuiet('hide_omnibox_overlay', { owner });
    };
  }, [owner]);

  const place = useCallback(() => {
    const element = box.current;
    const sender = repeats.current;
    const now = latest.current;
    if (owner === null || !element || !sender) {
      return;
    }
    if (!now.visible) {
      sender.stop();
      if (shown.current) {
        shown.current = false;
        invokeQuiet('hide_omnibox_overlay', { owner });
      }
      return;
    }
    const { x, y, width, height } = layoutBox(element);
    invokeQuiet('show_omnibox_overlay', { owner, x, y: y + height + 6, width, height: panelHeight(now.rows.length) });
    shown.current = true;
    sender.render(buildRenderPayload(now.rows, now.highlight, now.tokens, now.mode));
  }, [owner, box]);

  useEffect(place, [place, visible, rows, highlight, tokens, mode]);

  useEffect(() => {
    if (owner === null) {
      return undefined;
    }
    const again = () => {
      if (latest.current.visible) {
        place();
      }
    };
    const toolbar = box.current?.closest('.toolbar');
    window.addEventListener('resize', again);
    toolbar?.addEventListener('animationend', again);
    return () => {
      window.removeEventListener('resize', again);
      toolbar?.removeEventListener('animationend', again);
    };
  }, [owner, box, place]);
}
