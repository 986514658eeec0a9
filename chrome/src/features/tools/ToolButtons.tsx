import type { MouseEvent } from 'react';

import { useWindow } from '../../app/WindowContext';
import { inShell } from '../../shell/shell';
import { Icon } from '../../ui/Icon';
import { displayHost } from '../address/address';
import { isSaved } from '../persistence/savedPages';
import { activeTab } from '../tabs/selectors';
import { openToolPanel, type ToolbarTool } from './openPanel';
import { originHost, originOf, protectionOn } from './siteInfo';

/** Acts on mouse-down, which keeps the focus where it is (and on keyboard activation). */
function pressHandlers(act: (button: Element) => void) {
  return {
    onMouseDown: (event: MouseEvent<HTMLButtonElement>) => {
      if (event.button === 0) {
        event.preventDefault();
        act(event.currentTarget);
      }
    },
    onClick: (event: MouseEvent<HTMLButtonElement>) => {
      if (event.detail === 0) {
        act(event.currentTarget);
      }
    },
  };
}

/** The star, the saved list, share and site information, at the end of the address row. */
export function ToolButtons() {
  const { state, actions, persistence } = useWindow();
  const { saved, blockingOff, persistenceActions } = persistence;
  const tab = activeTab(state);
  const url = tab?.kind === 'web' ? tab.url : '';
  const starred = isSaved(saved, url);
  const origin = originOf(url);
  const protectedSite = protectionOn(origin, blockingOff);

  const open = (tool: ToolbarTool, button: Element, data: Record<string, unknown>) => {
    actions.setToolbarPanel(tool);
    openToolPanel(tool, button, data);
  };

  return (
    <div className="tool-buttons">
      {inShell() && origin !== '' && (
        <button
          type="button"
          className={protectedSite ? 'nav-button site-button-on' : 'nav-button'}
          aria-label={`Site information for ${originHost(origin)}`}
          title={protectedSite ? 'Tracker blocking is on for this site' : 'Tracker blocking is off for this site'}
          {...pressHandlers((button) => open('siteinfo', button, { origin, protectionOn: protectedSite }))}
        >
          <Icon name={protectedSite ? 'shield' : 'shieldOff'} size={17} />
        </button>
      )}
      <button
        type="button"
        className="nav-button"
        aria-label="Share link"
        title="Share link"
        disabled={url === ''}
        {...pressHandlers((button) => open('share', button, { url, title: tab?.title ?? '' }))}
      >
        <Icon name="share" size={17} />
      </button>
      <button
        type="button"
        className={starred ? 'nav-button star-button star-on' : 'nav-button star-button'}
        aria-label={starred ? 'Remove this page from Saved' : 'Save this page'}
        aria-pressed={starred}
        title={starred ? 'Saved' : 'Save this page'}
        disabled={url === ''}
        {...pressHandlers(() => {
          if (!tab || url === '') {
            return;
          }
          persistenceActions.toggleSaved({
            url,
            title: tab.title === '' ? displayHost(url) : tab.title,
            ...(tab.favicon ? { favicon: tab.favicon } : {}),
            savedAt: Date.now(),
          });
        })}
      >
        <Icon name="star" size={17} filled={starred} />
      </button>
      <button
        type="button"
        className="nav-button saved-list-button"
        aria-label="Saved pages"
        title="Saved pages"
        {...pressHandlers((button) => open('saved', button, { saved: persistence.currentSaved() }))}
      >
        <Icon name="chevronDown" size={15} />
      </button>
    </div>
  );
}
