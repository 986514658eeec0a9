import { useWindow } from '../../app/WindowContext';
import { Omnibox } from '../omnibox/Omnibox';
import { activeTab } from '../tabs/selectors';
import { ToolButtons } from '../tools/ToolButtons';
import { NavButton } from './NavButton';
import './toolbar.css';

/**
 * The address row, shown while revealed and always over a start tab; focus leaving it hides it.
 * Back and Forward are enabled only when the tab's history goes that way.
 */
export function Toolbar() {
  const { state, actions, currentUi } = useWindow();
  const tab = activeTab(state);
  const web = tab?.kind === 'web';
  const start = tab?.kind === 'start';
  return (
    <div
      className="toolbar"
      onBlur={(event) => {
        // A start tab keeps its address row: there is nothing else to type into. A panel a
        // toolbar button opened counts as part of the toolbar while it is open.
        if (!start && !event.currentTarget.contains(event.relatedTarget as Node | null) && currentUi().toolbarPanel === null) {
          actions.hideToolbar();
        }
      }}
    >
      <NavButton label="Back" icon="back" disabled={!web || !tab.canGoBack} onPress={actions.back} />
      <NavButton label="Forward" icon="forward" disabled={!web || !tab.canGoForward} onPress={actions.forward} />
      <NavButton label="Reload" icon="reload" disabled={!tab} onPress={() => actions.reload(false)} />
      <Omnibox />
      <ToolButtons />
    </div>
  );
}
