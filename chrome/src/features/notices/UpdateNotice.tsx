import { processControl } from '../../shell/shell';
import { Icon } from '../../ui/Icon';
import { DismissButton } from './DismissButton';
import { updateNoticeText } from './updateCheck';
import { useUpdateNotice } from './useUpdateNotice';
import './notices.css';

function relaunch(): void {
  processControl.relaunch().catch((error: unknown) => console.error('[updater] relaunch failed (fail soft):', error));
}

export function UpdateNotice() {
  const { version, dismiss } = useUpdateNotice();
  if (version === null) {
    return null;
  }
  const text = updateNoticeText(version);
  return (
    <div className="notice-row">
      <div className="update-pill" role="status" aria-live="polite">
        <span className="notice-dot" />
        <span className="notice-text" title={text}>
          {text}
        </span>
        <button type="button" className="notice-action" onClick={relaunch}>
          <Icon name="restart" size={13} />
          Restart now
        </button>
        <DismissButton label="Dismiss update notice" onDismiss={dismiss} />
      </div>
    </div>
  );
}
