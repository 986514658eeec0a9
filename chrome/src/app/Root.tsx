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
    case 'menu-overlay':
    case 'tool-overlay':
      // The overlay pages arrive with the omnibox, menus and toolbar tools.
      return <OverlayPlaceholder mode={mode} />;
  }
}
