import { useWindow } from '../../app/WindowContext';
import { Icon } from '../../ui/Icon';

export function NewTabButton() {
  const { actions } = useWindow();
  return (
    <button
      type="button"
      className="new-tab-button"
      aria-label="New tab"
      title="New tab"
      onClick={() => actions.openTab()}
    >
      <Icon name="plus" size={16} />
    </button>
  );
}
