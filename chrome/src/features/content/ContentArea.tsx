import type { Ref } from 'react';

import { useWindow } from '../../app/WindowContext';
import { inShell } from '../../shell/shell';
import { activeTab } from '../tabs/selectors';
import { EmptyContent } from './EmptyContent';
import { ErrorPage } from './ErrorPage';
import { FramedTab } from './FramedTab';
import { serviceConfig } from '../../service/config';
import { StartPage } from '../start/StartPage';
import './content.css';

/** The area the active tab's web view covers, and what the chrome draws there itself. */
export function ContentArea({ ref }: { ref: Ref<HTMLElement> }) {
  const { state, ui, recents, identity, incognito, actions, accountActions } = useWindow();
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
      {tab?.kind === 'start' && (
        // A new page for each start tab: its search text does not outlive the tab's turn.
        <StartPage
          key={tab.id}
          identity={identity}
          recents={recents}
          navigate={actions.navigate}
          onSignInComplete={accountActions.completeSignIn}
          incognito={incognito}
          serviceOrigin={serviceConfig.serviceOrigin}
        />
      )}
      {tab?.kind === 'web' && tab.status === 'error' && <ErrorPage tab={tab} />}
    </main>
  );
}
