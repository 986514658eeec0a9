import { useWindow } from '../../app/WindowContext';
import { Icon } from '../../ui/Icon';
import { restoreLabel } from './snapshot';
import './persistence.css';

/** The offer to restore the last session, in the strip's right area; both buttons act on mouse-down. */
export function RestorePill() {
  const { persistence } = useWindow();
  const { offer, persistenceActions } = persistence;
  if (!offer) {
    return null;
  }
  const press = (act: () => void) => ({
    onMouseDown: (event: React.MouseEvent) => {
      if (event.button === 0) {
        event.preventDefault();
        act();
      }
    },
    onClick: (event: React.MouseEvent) => {
      if (event.detail === 0) {
        act();
      }
    },
  });
  return (
    <div className="restore-pill">
      <button type="button" className="restore-pill-restore" {...press(persistenceActions.restore)}>
        <Icon name="restart" size={13} />
        {restoreLabel(offer.tabs.length)}
      </button>
      <button type="button" className="restore-pill-dismiss" aria-label="Dismiss" title="Dismiss" {...press(persistenceActions.dismissOffer)}>
        <Icon name="close" size={12} />
      </button>
    </div>
  );
}
