import { useWindow } from '../../app/WindowContext';
import { activeTab } from '../tabs/selectors';
import { AddressField } from './AddressField';
import { NavButton } from './NavButton';
import './toolbar.css';

/** The address row, shown while revealed; focus leaving it hides it. */
export function Toolbar() {
  const { state, actions } = useWindow();
  const tab = activeTab(state);
  const web = tab?.kind === 'web';
  return (
    <div
      className="toolbar"
      onBlur={(event) => {
        if (!event.currentTarget.contains(event.relatedTarget as Node | null)) {
          actions.hideToolbar();
        }
      }}
    >
      <NavButton label="Back" icon="back" disabled={!web} onPress={actions.back} />
      <NavButton label="Forward" icon="forward" disabled={!web} onPress={actions.forward} />
      <NavButton label="Reload" icon="reload" disabled={!tab} onPress={() => actions.reload(false)} />
      <AddressField />
    </div>
  );
}
