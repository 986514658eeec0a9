import { useEffect, useRef, useState } from 'react';

import { useWindow } from '../../app/WindowContext';
import { activeTab } from '../tabs/selectors';

/** The address row's text field: shows the active tab's address and loads what is typed on Enter. */
export function AddressField() {
  const { state, ui, actions } = useWindow();
  const tab = activeTab(state);
  const url = tab?.url ?? '';
  const [text, setText] = useState(url);
  const input = useRef<HTMLInputElement>(null);

  useEffect(() => setText(url), [url, tab?.id]);

  useEffect(() => {
    input.current?.focus();
    input.current?.select();
  }, [ui.focusRequest]);

  return (
    <input
      ref={input}
      className="address-field"
      type="text"
      aria-label="Address"
      placeholder="Search or enter address"
      spellCheck={false}
      autoComplete="off"
      disabled={!tab}
      value={text}
      onChange={(event) => setText(event.target.value)}
      onFocus={(event) => event.target.select()}
      onKeyDown={(event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          actions.navigate(text);
        } else if (event.key === 'Escape' && tab?.kind === 'web') {
          // Drops the edit and hands the keyboard back to the page.
          event.preventDefault();
          setText(url);
          if (ui.revealed) {
            actions.hideToolbar();
          }
          actions.focusPage();
        } else if (event.key === 'Escape') {
          setText(url);
        }
      }}
    />
  );
}
