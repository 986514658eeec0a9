import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { Root } from './app/Root';
import { detectPageMode, pageModeClass } from './app/pageMode';
import { seams } from './app/seams';
import { endBrowserSession, installErrorHooks, recordBrowserSession } from './features/diagnostics/diagnostics';
import { startJournalUpload } from './features/diagnostics/journalFlush';
import { isComposited } from './shell/composited';
import './styles.css';

installErrorHooks();
const mode = detectPageMode(window as unknown as Record<string, unknown>);
if (mode.kind === 'browser-window') {
  recordBrowserSession();
  startJournalUpload();
  // A window that closes with its last tab ends its session before it goes.
  seams.saveSessionBeforeWindowCloses.register(() => endBrowserSession());
}
const modeClass = pageModeClass[mode.kind];
if (modeClass) {
  document.documentElement.classList.add(modeClass);
  // Panel windows without a compositing manager show their transparent pixels black.
  if (!isComposited()) {
    document.documentElement.classList.add('uncomposited');
  }
}

const container = document.getElementById('root');
if (container) {
  createRoot(container).render(
    <StrictMode>
      <Root mode={mode} />
    </StrictMode>,
  );
}
