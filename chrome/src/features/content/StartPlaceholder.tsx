import { LogoMark } from '../../ui/LogoMark';

/** What a start tab shows until the start page takes its place. */
export function StartPlaceholder() {
  return (
    <div className="content-message start-placeholder">
      <LogoMark size={56} />
      <h1>New Tab</h1>
    </div>
  );
}
