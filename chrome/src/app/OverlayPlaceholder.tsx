// Stands in for the overlay pages (menus, tools) until they arrive: a card that
// names the overlay and shows what was last rendered into it, on a transparent page.

import { useEffect, useState } from 'react';

import { listen } from '../shell/shell';
import type { PageMode } from './pageMode';
import './overlay.css';

type OverlayMode = Exclude<PageMode, { kind: 'browser-window' | 'omnibox-overlay' }>;

const RENDER_EVENT: Record<OverlayMode['kind'], 'menu://render' | null> = {
  'menu-overlay': 'menu://render',
  'tool-overlay': null,
};

function overlayTitle(mode: OverlayMode): string {
  switch (mode.kind) {
    case 'menu-overlay':
      return 'Menu';
    case 'tool-overlay':
      return `Tool: ${mode.tool}`;
  }
}

export function OverlayPlaceholder({ mode }: { mode: OverlayMode }) {
  const [content, setContent] = useState<unknown>(mode.kind === 'tool-overlay' ? mode.data : null);

  useEffect(() => {
    const event = RENDER_EVENT[mode.kind];
    return event ? listen(event, (payload) => setContent(() => payload)) : undefined;
  }, [mode.kind]);

  return (
    <section className="overlay-placeholder" aria-label={overlayTitle(mode)}>
      <h1 className="overlay-placeholder-title">{overlayTitle(mode)}</h1>
      <pre className="overlay-placeholder-content">{JSON.stringify(content ?? null, null, 2)}</pre>
    </section>
  );
}
