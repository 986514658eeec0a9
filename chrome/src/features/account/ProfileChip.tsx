// The profile chip in the tab strip's right area: who the window holds as signed in, and, when
// opened, the button that clears the browser for the next user.

import { useEffect, useRef, useState } from 'react';

import { useWindow } from '../../app/WindowContext';
import { Icon } from '../../ui/Icon';
import './account.css';

export function ProfileChip() {
  const { identity, accountActions } = useWindow();
  const [open, setOpen] = useState(false);
  const [avatarFailed, setAvatarFailed] = useState<string | null>(null);
  const area = useRef<HTMLDivElement>(null);

  const name = identity?.name?.trim() ?? '';
  const avatarUrl = identity?.avatarUrl ?? null;
  const label = name === '' ? 'Account' : name;

  useEffect(() => {
    if (!open) {
      return;
    }
    const closeOutside = (event: MouseEvent) => {
      if (!area.current?.contains(event.target as Node)) {
        setOpen(false);
      }
    };
    document.addEventListener('mousedown', closeOutside, true);
    return () => document.removeEventListener('mousedown', closeOutside, true);
  }, [open]);

  const clear = () => {
    setOpen(false);
    void accountActions.clearForNextUser();
  };

  return (
    <div ref={area} className={open ? 'profilechip profilechip-open' : 'profilechip'}>
      {open && (
        <button type="button" className="profilechip-clear" onClick={clear}>
          Clear Browser for Next User
        </button>
      )}
      <button
        type="button"
        className="profilechip-btn"
        aria-haspopup="true"
        aria-expanded={open}
        aria-label={name === '' ? 'Account' : `Account: ${name}`}
        title={label}
        onClick={() => setOpen((was) => !was)}
      >
        {avatarUrl !== null && avatarUrl !== avatarFailed ? (
          <img className="profilechip-avatar" src={avatarUrl} alt="" width={22} height={22} onError={() => setAvatarFailed(avatarUrl)} />
        ) : (
          <Icon name="person" size={18} className="profilechip-person" />
        )}
        {name !== '' && <span className="profilechip-name">{name}</span>}
      </button>
    </div>
  );
}
