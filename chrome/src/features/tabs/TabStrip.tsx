import { useWindow } from '../window/WindowContext';
import { NewTabButton } from './NewTabButton';
import { PrivateBadge } from './PrivateBadge';
import { Tab } from './Tab';
import './tabs.css';

export function TabStrip() {
  const { state, incognito } = useWindow();
  return (
    <div className="tab-strip" role="tablist" aria-label="Open tabs">
      <div className="strip-spacer" data-drag-region="" />
      <div className="tabs-area">
        {state.tabs.map((tab) => (
          <Tab key={tab.id} tab={tab} active={tab.id === state.activeId} />
        ))}
        <NewTabButton />
      </div>
      <div className="strip-filler" data-drag-region="" />
      <div className="strip-right">{incognito && <PrivateBadge />}</div>
    </div>
  );
}
