// Measures the content area and tells the shell where the active tab's web view goes, at most
// once per animation frame.

import { useCallback, useEffect, useLayoutEffect, useRef, type RefObject } from 'react';

import type { ContentBounds } from '../../shell/records';
import { inShell, invokeLogged } from '../../shell/shell';
import { shownWebTab } from '../tabs/selectors';
import type { ChromeState } from '../tabs/types';
import { rectOf, tabBounds } from './contentBounds';

const SUGGESTIONS_ID = 'omnibox-suggestions';

function suggestionsBottom(): number | null {
  const list = document.getElementById(SUGGESTIONS_ID);
  const rect = list?.getBoundingClientRect();
  return rect && rect.height > 0 ? rect.bottom : null;
}

/** What the measurement reads of the window, and where it keeps the last measured area. */
export interface ContentBoundsInputs {
  state: Pick<ChromeState, 'activeId'>;
  /** Whether the address row is revealed and the in-page suggestion list is open. */
  ui: { revealed: boolean; suggestionsOpen: boolean };
  currentState: () => ChromeState;
  contentRect: RefObject<ContentBounds>;
}

export function useContentBounds(
  { state, ui, currentState, contentRect }: ContentBoundsInputs,
  chromeBar: RefObject<HTMLElement | null>,
  content: RefObject<HTMLElement | null>,
): void {
  const frame = useRef<number | null>(null);

  const sendNextFrame = useCallback(() => {
    if (frame.current !== null) {
      cancelAnimationFrame(frame.current);
    }
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      // Layout may have moved the area since the last resize report (a row of the chrome bar
      // came or went in this frame), so it is measured again here.
      if (content.current) {
        contentRect.current = rectOf(content.current);
      }
      const tab = shownWebTab(currentState());
      if (!inShell() || !tab) {
        return;
      }
      const barBottom = chromeBar.current?.getBoundingClientRect().bottom ?? 0;
      const bounds = tabBounds(contentRect.current, barBottom, suggestionsBottom());
      void invokeLogged('set_content_bounds', { activeId: tab.id, bounds });
    });
  }, [currentState, contentRect, chromeBar, content]);

  useLayoutEffect(() => {
    const element = content.current;
    if (!element) {
      return;
    }
    const measure = () => {
      contentRect.current = rectOf(element);
      sendNextFrame();
    };
    measure();
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    window.addEventListener('resize', measure);
    return () => {
      observer.disconnect();
      window.removeEventListener('resize', measure);
      if (frame.current !== null) {
        cancelAnimationFrame(frame.current);
        frame.current = null;
      }
    };
  }, [content, contentRect, sendNextFrame]);

  useEffect(sendNextFrame, [ui.revealed, ui.suggestionsOpen, state.activeId, sendNextFrame]);

  // An open in-page suggestion list pushes the tab down as it grows and shrinks.
  useEffect(() => {
    const list = ui.suggestionsOpen ? document.getElementById(SUGGESTIONS_ID) : null;
    if (!list) {
      return;
    }
    const observer = new ResizeObserver(sendNextFrame);
    observer.observe(list);
    return () => observer.disconnect();
  }, [ui.suggestionsOpen, sendNextFrame]);
}
