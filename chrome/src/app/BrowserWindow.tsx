import { useRef } from 'react';

import { ContentArea } from '../features/content/ContentArea';
import { useContentBounds } from '../features/content/useContentBounds';
import { ChromeBar } from '../features/window/ChromeBar';
import { useShellEvents } from '../features/window/useShellEvents';
import { useShortcuts } from '../features/window/useShortcuts';
import { useTabSync } from '../features/window/useTabSync';
import { useWindowController } from '../features/window/useWindowController';
import { useWindowStart } from '../features/window/useWindowStart';
import { WindowContext } from '../features/window/WindowContext';

/** The chrome of a browser window. */
export function BrowserWindow() {
  const controller = useWindowController();
  const chromeBar = useRef<HTMLElement>(null);
  const content = useRef<HTMLElement>(null);

  useContentBounds(controller, chromeBar, content);
  useTabSync(controller);
  useShellEvents(controller);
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
