import type { PageMode } from './pageMode';
import { BrowserWindow } from './BrowserWindow';

export function Root({ mode }: { mode: PageMode }) {
  switch (mode.kind) {
    case 'browser-window':
      return <BrowserWindow />;
    case 'omnibox-overlay':
    case 'menu-overlay':
    case 'tool-overlay':
      // The overlay pages arrive with the omnibox, menus and toolbar tools.
      return null;
  }
}
