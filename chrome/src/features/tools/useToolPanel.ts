// What every tool page does: closes on Escape (the find bar handles Escape itself), sizes its
// view to its content, and talks to its window through the shell.

import { useCallback, useEffect, useMemo, useRef } from 'react';

import { invoke, invokeQuiet } from '../../shell/shell';
import { selfSize, type PanelSize } from './geometry';
import type { Anchor } from './toolData';

export interface ToolPanel {
  close: () => void;
  /** Sends an event to the owner window; resolves once the shell took it (or failed). */
  emit: (event: string, payload: Record<string, unknown>) => Promise<void>;
}

export function useToolPanel(tool: string, owner: string, anchor: Anchor, options: { selfSizing: boolean; escape: boolean }): ToolPanel {
  const close = useCallback(() => invokeQuiet('hide_tool_overlay', { tool, owner }), [tool, owner]);
  const emit = useCallback(
    (event: string, payload: Record<string, unknown>) => invoke('tool_emit', { owner, event, payload }).then(
      () => {},
      () => {},
    ),
    [owner],
  );

  useEffect(() => {
    if (!options.escape) {
      return;
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key === 'Escape') {
        event.preventDefault();
        close();
      }
    };
    document.addEventListener('keydown', onKey);
    return () => document.removeEventListener('keydown', onKey);
  }, [close, options.escape]);

  const last = useRef<PanelSize | null>(null);
  const { ax, ay } = anchor;
  useEffect(() => {
    if (!options.selfSizing) {
      return;
    }
    const panel = document.getElementById('root')?.firstElementChild;
    if (!panel) {
      return;
    }
    const measure = () => {
      const size = selfSize(panel, last.current, { ax, ay });
      if (size) {
        last.current = { width: size.width, height: size.height };
        invokeQuiet('resize_tool_overlay', { tool, owner, ...size });
      }
    };
    measure();
    if (typeof ResizeObserver === 'undefined') {
      return;
    }
    const observer = new ResizeObserver(measure);
    observer.observe(panel);
    return () => observer.disconnect();
  }, [tool, owner, ax, ay, options.selfSizing]);

  return useMemo(() => ({ close, emit }), [close, emit]);
}
