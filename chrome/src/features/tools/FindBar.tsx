import { useEffect, useReducer, useRef } from 'react';

import { invokeQuiet, listen } from '../../shell/shell';
import { Icon } from '../../ui/Icon';
import { clearingQuery, findQuery, findReducer, findStatus, initialFind } from './findState';
import { readFindData, readFindResult } from './toolData';

export function FindBar({ owner, data }: { owner: string; data: unknown }) {
  const { tabId } = readFindData(data);
  const [state, dispatch] = useReducer(findReducer, initialFind);
  const field = useRef<HTMLInputElement>(null);

  const selectText = () => {
    field.current?.focus();
    field.current?.select();
  };

  useEffect(() => {
    selectText();
    const stops = [
      listen('tab://find-result', (payload) => {
        const found = readFindResult(payload, tabId);
        if (found !== null) {
          dispatch({ type: 'result', found });
        }
      }),
      // The menu's find reaches the focused window: in the bar, it selects the text again.
      listen('menu://action', (name) => {
        if (name === 'find') {
          selectText();
        }
      }),
    ];
    window.addEventListener('focus', selectText);
    return () => {
      stops.forEach((stop) => stop());
      window.removeEventListener('focus', selectText);
    };
  }, [tabId]);

  const search = (text: string, forward: boolean) => {
    const query = findQuery(tabId, text, forward);
    if (query) {
      invokeQuiet('find_in_tab', query);
    }
  };
  const close = () => {
    invokeQuiet('find_in_tab', clearingQuery(tabId));
    invokeQuiet('hide_tool_overlay', { tool: 'find', owner });
  };

  const empty = state.text === '';
  return (
    <div className="find-bar" role="search">
      <input
        ref={field}
        className="find-field"
        placeholder="Find on page"
        aria-label="Find on page"
        spellCheck={false}
        autoCorrect="off"
        autoCapitalize="off"
        autoComplete="off"
        value={state.text}
        onChange={(event) => {
          const text = event.target.value;
          dispatch({ type: 'text', text });
          invokeQuiet('find_in_tab', text === '' ? clearingQuery(tabId) : { tabId, query: text, forward: true, matchCase: false });
        }}
        onKeyDown={(event) => {
          if (event.key === 'Enter') {
            event.preventDefault();
            search(state.text, !event.shiftKey);
          } else if (event.key === 'Escape') {
            event.preventDefault();
            close();
          }
        }}
      />
      <span className="find-status" aria-live="polite">
        {findStatus(state)}
      </span>
      <button type="button" className="find-button" aria-label="Previous match" title="Previous (Shift+Enter)" disabled={empty} onClick={() => search(state.text, false)}>
        <Icon name="chevronUp" size={16} />
      </button>
      <button type="button" className="find-button" aria-label="Next match" title="Next (Enter)" disabled={empty} onClick={() => search(state.text, true)}>
        <Icon name="chevronDown" size={16} />
      </button>
      <button type="button" className="find-button" aria-label="Close find" title="Close (Esc)" onClick={close}>
        <Icon name="close" size={14} />
      </button>
    </div>
  );
}
