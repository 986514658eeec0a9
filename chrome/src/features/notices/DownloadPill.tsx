import { Icon } from '../../ui/Icon';
import { DismissButton } from './DismissButton';
import { describeNotice, type DownloadNotice } from './downloads';

export function DownloadPill({ notice, onDismiss }: { notice: DownloadNotice; onDismiss: () => void }) {
  const { text, icon, tone } = describeNotice(notice);
  return (
    <div className="notice-row">
      <div className={`update-pill download-pill download-pill-${tone}`} role="status" aria-live="polite">
        <Icon name={icon} size={14} className={icon === 'spinner' ? 'notice-icon spin' : 'notice-icon'} />
        <span className="notice-text" title={text}>
          {text}
        </span>
        <DismissButton label="Dismiss download notice" onDismiss={onDismiss} />
      </div>
    </div>
  );
}
