import { OmniboxPanel } from '../features/omnibox/OmniboxPanel';
import { readPanelOwner } from '../features/omnibox/panelOwner';
import { ThemeProvider } from '../features/theme/ThemeProvider';
import { BrowserWindow } from './BrowserWindow';
import { OverlayPlaceholder } from './OverlayPlaceholder';
import type { PageMode } from './pageMode';

export function Root({ mode }: { mode: PageMode }) {
  return <ThemeProvider>{page(mode)}</ThemeProvider>;
}

function page(mode: PageMode) {
  switch (mode.kind) {
    case 'browser-window':
      return <BrowserWindow />;
    case 'omnibox-overlay':
      return <OmniboxPanel owner={readPanelOwner(window as unknown as Record<string, unknown>)} />;
    case 'menu-overlay':
    case 'tool-overlay':
      // The overlay pages arrive with the menus and toolbar tools.
      return <OverlayPlaceholder mode={mode} />;
  }
}
