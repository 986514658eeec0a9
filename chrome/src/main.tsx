import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';

import { Root } from './app/Root';
import { detectPageMode, pageModeClass } from './app/pageMode';
import { isComposited } from './shell/composited';
import './styles.css';

const mode = detectPageMode(window as unknown as Record<string, unknown>);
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
