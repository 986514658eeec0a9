import { Icon } from '../../ui/Icon';

export function PrivateBadge() {
  return (
    <div className="private-badge" title="Private window — nothing is saved to this device or your account">
      <Icon name="glasses" size={15} />
      <span>Private</span>
    </div>
  );
}
