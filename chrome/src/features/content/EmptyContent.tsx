import { Icon } from '../../ui/Icon';

export function EmptyContent() {
  return (
    <div className="content-message empty-content">
      <Icon name="globe" size={30} className="icon-muted" />
      <p>No open tabs</p>
    </div>
  );
}
