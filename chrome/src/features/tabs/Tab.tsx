import { useEffect, useRef } from 'react';

import { Icon } from '../../ui/Icon';
import { useWindow } from '../window/WindowContext';
import { closeLabel, tabText, tabTooltip } from './selectors';
import { TabIcon } from './TabIcon';
import type { ChromeTab } from './types';

export function Tab({ tab, active }: { tab: ChromeTab; active: boolean }) {
  const { ui, actions } = useWindow();
  const element = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (active) {
      element.current?.scrollIntoView({ block: 'nearest', inline: 'nearest' });
    }
  }, [active]);

  return (
    <div
      ref={element}
      role="tab"
      aria-selected={active}
      className={active ? 'tab tab-active' : 'tab'}
      title={tabTooltip(tab)}
      onMouseDown={(event) => {
        // Keeps the address field focused until the click toggles the toolbar away.
        if (active && ui.revealed) {
          event.preventDefault();
        }
      }}
      onClick={() => actions.clickTab(tab.id)}
    >
      <TabIcon tab={tab} />
      <span className="tab-title">{tabText(tab)}</span>
      <button
        type="button"
        className="tab-close"
        aria-label={closeLabel(tab)}
        onClick={(event) => {
          event.stopPropagation();
          actions.closeTab(tab.id);
        }}
      >
        <Icon name="close" size={13} />
      </button>
    </div>
  );
}
