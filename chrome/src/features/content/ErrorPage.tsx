import { useWindow } from '../../app/WindowContext';
import { Icon } from '../../ui/Icon';
import type { ChromeTab } from '../tabs/types';

export function ErrorPage({ tab }: { tab: ChromeTab }) {
  const { actions } = useWindow();
  return (
    <div className="content-message error-page">
      <Icon name="warning" size={30} className="icon-danger" />
      <h1>This page didn't load</h1>
      <p className="error-text">{tab.error || 'The site could not be reached.'}</p>
      <p className="error-url">{tab.url}</p>
      <button
        type="button"
        className="cta-button"
        // The press leaves the focus in the address row, which stays open: hiding it would move
        // the page under the pointer before the button is released.
        onMouseDown={(event) => event.preventDefault()}
        onClick={() => actions.reload(false)}
      >
        Try again
      </button>
    </div>
  );
}
