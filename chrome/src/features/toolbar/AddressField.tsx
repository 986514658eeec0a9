import { useEffect, useReducer, useRef } from 'react';

import { useWindow } from '../../app/WindowContext';
import { activeTab } from '../tabs/selectors';
import { addressDraftReducer, initialDraft } from './addressDraft';

/**
 * The address row's text field: shows the active tab's address as it changes (unless the user
 * is editing it) and loads what is typed on Enter. On a start tab it keeps the keyboard focus
 * when a click lands on nothing that takes it.
 */
export function AddressField() {
  const { state, ui, actions } = useWindow();
  const tab = activeTab(state);
  const tabId = tab?.id ?? null;
  const url = tab?.url ?? '';
  const start = tab?.kind === 'start';
  const [draft, dispatch] = useReducer(addressDraftReducer, initialDraft(tabId, url));
  const input = useRef<HTMLInputElement>(null);
  // Set while the field takes the focus back itself, so that its text is not selected again.
  const refocusing = useRef(false);

  useEffect(() => dispatch({ type: 'follow', tabId, url }), [tabId, url]);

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
      value={draft.text}
      onChange={(event) => {
        dispatch({ type: 'edit', text: event.target.value });
        actions.keepKeyboardFocus();
      }}
      onFocus={(event) => {
        if (refocusing.current) {
          refocusing.current = false;
          return;
        }
        event.target.select();
        actions.keepKeyboardFocus();
      }}
      onBlur={(event) => {
        // A start tab has nothing else to type into: a click on nothing focusable in this
        // window (not a switch to another window) leaves the focus here.
        if (start && event.relatedTarget === null) {
          const field = event.target;
          setTimeout(() => {
            if (document.hasFocus() && document.activeElement === document.body && !field.disabled) {
              refocusing.current = true;
              field.focus();
            }
          }, 0);
        }
      }}
      onKeyDown={(event) => {
        if (event.key === 'Enter') {
          event.preventDefault();
          dispatch({ type: 'submit' });
          actions.navigate(draft.text);
        } else if (event.key === 'Escape' && tab?.kind === 'web') {
          // Drops the edit and hands the keyboard back to the page.
          event.preventDefault();
          dispatch({ type: 'reset', url });
          if (ui.revealed) {
            actions.hideToolbar();
          }
          actions.focusPage();
        } else if (event.key === 'Escape') {
          dispatch({ type: 'reset', url });
        }
      }}
    />
  );
}
