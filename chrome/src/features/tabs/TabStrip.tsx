import { useRef } from 'react';

import { useWindow } from '../../app/WindowContext';
import { ProfileChip } from '../account/ProfileChip';
import { RestorePill } from '../persistence/RestorePill';
import { NewTabButton } from './NewTabButton';
import { PrivateBadge } from './PrivateBadge';
import { Tab } from './Tab';
import { useStripDrag } from './useStripDrag';
import { useStripScroll } from './useStripScroll';
import './tabs.css';

export function TabStrip() {
  const { state, incognito, actions, currentState } = useWindow();
  const strip = useRef<HTMLDivElement>(null);
  const scroller = useRef<HTMLDivElement>(null);
  const drag = useStripDrag(strip, currentState, actions.dragOutTab);
  useStripScroll(strip, scroller, state.activeId, state.tabs.length);
  return (
    <div ref={strip} className="tab-strip" role="tablist" aria-label="Open tabs">
      <div className="strip-spacer" data-drag-region="" />
      {/* The tabs scroll; the new-tab button after them stays in reach however many there are. */}
      <div className="strip-tabs">
        <div ref={scroller} className="tabs-area">
          {state.tabs.map((tab) => (
            <Tab
              key={tab.id}
              tab={tab}
              active={tab.id === state.activeId}
              dragging={tab.id === drag.draggingId}
              drag={drag.tabHandlers(tab.id)}
            />
          ))}
        </div>
        <NewTabButton />
      </div>
      <div className="strip-filler" data-drag-region="" />
      <div className="strip-right">
        {incognito && <PrivateBadge />}
        <RestorePill />
        <ProfileChip />
      </div>
    </div>
  );
}
