import type { Ref } from 'react';

import { useWindow } from '../../app/WindowContext';
import { inShell } from '../../shell/shell';
import { activeTab } from '../tabs/selectors';
import { EmptyContent } from './EmptyContent';
import { ErrorPage } from './ErrorPage';
import { FramedTab } from './FramedTab';
import { StartPlaceholder } from './StartPlaceholder';
import './content.css';

/** The area the active tab's web view covers, and what the chrome draws there itself. */
export function ContentArea({ ref }: { ref: Ref<HTMLElement> }) {
  const { state, ui } = useWindow();
  const tab = activeTab(state);
  const revealing = ui.revealed && tab?.kind === 'web';
  const framed = !inShell();
  return (
    <main ref={ref} className={revealing ? 'content content-revealing' : 'content'}>
      {framed &&
        state.tabs
          .filter((t) => t.kind === 'web')
          .map((t) => <FramedTab key={t.id} tab={t} visible={t === tab && t.status !== 'error'} />)}
      {!tab && <EmptyContent />}
      {tab?.kind === 'start' && <StartPlaceholder />}
      {tab?.kind === 'web' && tab.status === 'error' && <ErrorPage tab={tab} />}
    </main>
  );
}
