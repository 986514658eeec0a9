import { MenuOverlay } from '../features/menu/MenuOverlay';
import { ThemeProvider } from '../features/theme/ThemeProvider';
import { ToolPage } from '../features/tools/ToolPage';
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
    case 'menu-overlay':
      return <MenuOverlay owner={mode.owner} />;
    case 'tool-overlay':
      return <ToolPage mode={mode} />;
    case 'omnibox-overlay':
      // The suggestion page arrives with the omnibox.
      return <OverlayPlaceholder mode={mode} />;
  }
}
