import { useWindow } from '../../app/WindowContext';
import { LogoMark } from '../../ui/LogoMark';

/** What a start tab shows until the start page takes its place. */
export function StartPlaceholder() {
  const { incognito } = useWindow();
  return (
    <div className="content-message start-placeholder">
      <LogoMark size={56} />
      <h1>{incognito ? 'New Private Tab' : 'New Tab'}</h1>
      {incognito && <p>Nothing from this window is saved to this device or your account.</p>}
    </div>
  );
}
