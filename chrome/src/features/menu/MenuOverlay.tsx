// The page of a menu overlay web view: draws whatever menu the shell renders into it and
// reports the item pressed. The browser window itself opens no menu overlays.

import { useEffect, useState } from 'react';

import { isComposited } from '../../shell/composited';
import { invokeQuiet, listen } from '../../shell/shell';
import { readMenuRender, type MenuRender } from './menuRender';
import './menu.css';

export function MenuOverlay({ owner }: { owner: string }) {
  const [menu, setMenu] = useState<MenuRender | null>(null);

  useEffect(
    () =>
      listen('menu://render', (payload) => {
        const render = readMenuRender(payload);
        const root = document.documentElement;
        for (const [name, value] of Object.entries(render.tokens)) {
          root.style.setProperty(name, value);
        }
        if (render.mode) {
          root.style.colorScheme = render.mode;
        }
        setMenu(render);
      }),
    [],
  );

  if (!menu) {
    return null;
  }
  if (!isComposited()) {
    // Without compositing the view cannot be transparent: the menu fills it, square.
    document.documentElement.classList.add('uncomposited');
  }
  return (
    <div className="chipmenu chipmenu-overlay" role="menu" aria-label={menu.name ?? 'Menu'}>
      {menu.name !== undefined && <div className="chipmenu-name">{menu.name}</div>}
      {menu.items.map((item, index) => (
        <button
          key={`${index}:${item.key}`}
          type="button"
          role="menuitem"
          className={item.danger ? 'chipmenu-item chipmenu-danger' : 'chipmenu-item'}
          onMouseDown={(event) => {
            // The focus stays where it is.
            event.preventDefault();
            if (event.button === 0) {
              invokeQuiet('menu_pick', { owner, index });
            }
          }}
        >
          {item.label}
        </button>
      ))}
      {menu.note !== undefined && <div className="chipmenu-note">{menu.note}</div>}
    </div>
  );
}
