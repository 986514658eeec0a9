import { createContext, useContext } from 'react';

import type { WindowController } from './useWindowController';

export const WindowContext = createContext<WindowController | null>(null);

export function useWindow(): WindowController {
  const controller = useContext(WindowContext);
  if (!controller) {
    throw new Error('useWindow outside a browser window');
  }
  return controller;
}
