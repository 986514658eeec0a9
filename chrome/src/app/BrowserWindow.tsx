import { useRef } from 'react';

import { ContentArea } from '../features/content/ContentArea';
import { useContentBounds } from '../features/content/useContentBounds';
import { useToolEvents } from '../features/tools/useToolEvents';
import { ChromeBar } from './ChromeBar';
import { useShellEvents } from './useShellEvents';
import { useShortcuts } from './useShortcuts';
import { useTabSync } from './useTabSync';
import { useWindowController } from './useWindowController';
import { useWindowStart } from './useWindowStart';
import { WindowContext } from './WindowContext';

/** The chrome of a browser window. */
export function BrowserWindow() {
  const controller = useWindowController();
  const chromeBar = useRef<HTMLElement>(null);
  const content = useRef<HTMLElement>(null);

  useContentBounds(controller, chromeBar, content);
  useTabSync(controller);
  useShellEvents(controller);
  useToolEvents(controller);
  useShortcuts(controller.actions);
  useWindowStart(controller.actions);

  return (
    <WindowContext.Provider value={controller}>
      <div className={controller.incognito ? 'app app-incognito' : 'app'}>
        <ChromeBar ref={chromeBar} />
        <ContentArea ref={content} />
      </div>
    </WindowContext.Provider>
  );
}
