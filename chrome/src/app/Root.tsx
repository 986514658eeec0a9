import { OmniboxPanel } from '../features/omnibox/OmniboxPanel';
import { readPanelOwner } from '../features/omnibox/panelOwner';
import { MenuOverlay } from '../features/menu/MenuOverlay';
import { ThemeProvider } from '../features/theme/ThemeProvider';
import { ToolPage } from '../features/tools/ToolPage';
import { BrowserWindow } from './BrowserWindow';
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
      return <MenuOverlay owner={mode.owner} />;
    case 'tool-overlay':
      return <ToolPage mode={mode} />;
  }
}
