import { useWindow } from '../../app/WindowContext';
import { inShell } from '../../shell/shell';
import { Icon } from '../../ui/Icon';
import { closeLabel, tabText, tabTooltip } from './selectors';
import { TabIcon } from './TabIcon';
import type { ChromeTab } from './types';
import type { TabDragHandlers } from './useStripDrag';

interface TabProps {
  tab: ChromeTab;
  active: boolean;
  dragging: boolean;
  drag: TabDragHandlers;
}

export function Tab({ tab, active, dragging, drag }: TabProps) {
  const { ui, actions } = useWindow();

  return (
    <div
      role="tab"
      aria-selected={active}
      className={tabClass(active, dragging)}
      title={tabTooltip(tab)}
      {...drag}
      onMouseDown={(event) => {
        // The middle button closes the tab (on release); it does not start the page's autoscroll.
        if (event.button === 1) {
          event.preventDefault();
          return;
        }
        // Keeps the address field focused until the click toggles the toolbar away.
        if (active && ui.revealed) {
          event.preventDefault();
        }
      }}
      onClick={() => actions.clickTab(tab.id)}
      onAuxClick={(event) => {
        if (event.button === 1) {
          event.preventDefault();
          actions.closeTab(tab.id);
        }
      }}
      onContextMenu={(event) => {
        // The shell shows the tab menu natively; without it there is none yet.
        if (inShell()) {
          event.preventDefault();
          void actions.showTabMenu(tab.id);
        }
      }}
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

function tabClass(active: boolean, dragging: boolean): string {
  return ['tab', active && 'tab-active', dragging && 'tab-dragging'].filter(Boolean).join(' ');
}
