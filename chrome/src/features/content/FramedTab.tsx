import { useWindow } from '../../app/WindowContext';
import type { ChromeTab } from '../tabs/types';

/** Without the shell, a web tab shown in an inline frame. */
export function FramedTab({ tab, visible }: { tab: ChromeTab; visible: boolean }) {
  const { ui, actions } = useWindow();
  const reloads = ui.frameReloads[tab.id] ?? 0;
  return (
    <div className="framed-tab" hidden={!visible}>
      <p className="framed-notice">
        Many sites refuse to be shown in a frame; real tabs need the Vessaro desktop shell.
      </p>
      <iframe
        key={`${tab.url} ${reloads}`}
        className="framed-page"
        src={tab.url}
        title={tab.title}
        onLoad={() => actions.applyLifecycle({ tabId: tab.id, phase: 'ready' })}
        onError={() => actions.applyLifecycle({ tabId: tab.id, phase: 'error' })}
      />
    </div>
  );
}
