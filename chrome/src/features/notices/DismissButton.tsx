import { Icon } from '../../ui/Icon';

export function DismissButton({ label, onDismiss }: { label: string; onDismiss: () => void }) {
  return (
    <button type="button" className="notice-dismiss" aria-label={label} title="Dismiss" onClick={onDismiss}>
      <Icon name="close" size={13} />
    </button>
  );
}
