// The address-and-search field with its suggestions: an inline calculator, a go-to or search
// action, open tabs, the service's predictions and recent addresses. In the shell the list is
// drawn by the window's suggestion panel; without it, in the page below the field.

import { useEffect, useMemo, useReducer, useRef, useState, type KeyboardEvent } from 'react';

import { useWindow } from '../../app/WindowContext';
import { fetchPredictions, type Prediction } from '../../service/predictions';
import { inShell, invokeQuiet, windowLabel } from '../../shell/shell';
import { Icon } from '../../ui/Icon';
import { classifyInput } from '../address/address';
import { activeTab } from '../tabs/selectors';
import { useTheme } from '../theme/ThemeProvider';
import { addressDraftReducer, initialDraft } from '../toolbar/addressDraft';
import { closedList, listReducer, listVisible } from './listState';
import { buildSuggestions, leadIcon, rowLabel, type SuggestionItem } from './suggestions';
import { SuggestionRows } from './SuggestionRows';
import { BLUR_CLOSE_MS, OneShot, PredictionFeed, WarmUp } from './timers';
import { useSuggestionPanel } from './useSuggestionPanel';
import './omnibox.css';

export const SUGGESTIONS_ID = 'omnibox-suggestions';

/** Enter while an input method composes text belongs to the composition. */
function composing(event: KeyboardEvent): boolean {
  return event.nativeEvent.isComposing || event.keyCode === 229;
}

export function Omnibox() {
  const { state, ui, recents, actions, omniboxPicks, incognito } = useWindow();
  const { tokens, mode } = useTheme();
  const tab = activeTab(state);
  const tabId = tab?.id ?? null;
  const url = tab?.url ?? '';
  const start = tab?.kind === 'start';
  const owner = useMemo(() => (inShell() ? windowLabel() : null), []);

  const [draft, dispatchDraft] = useReducer(addressDraftReducer, initialDraft(tabId, url));
  const [list, dispatchList] = useReducer(listReducer, closedList);
  const [predictions, setPredictions] = useState<Prediction[]>([]);
  const [failedIcon, setFailedIcon] = useState<string | null>(null);
  const field = useRef<HTMLInputElement>(null);
  const box = useRef<HTMLDivElement>(null);
  // Set while the field takes the focus back itself, so that its text is not selected again.
  const refocusing = useRef(false);

  const text = draft.text;
  const rows = useMemo(
    () => buildSuggestions({ text, recents, tabs: state.tabs, predictions }),
    [text, recents, state.tabs, predictions],
  );
  const visible = listVisible(list, rows.length);
  const highlight = list.highlight < rows.length ? list.highlight : -1;

  // Timed work, stopped when the omnibox goes away.
  const timers = useMemo(
    () => ({
      feed: new PredictionFeed((query, signal) => fetchPredictions(query, { signal }), setPredictions),
      // A private window's typing warms nothing: the connection would be made outside its session.
      warmUp: new WarmUp((target) => {
        if (!incognito) {
          void invokeQuiet('preconnect', { url: target });
        }
      }),
      closing: new OneShot(),
    }),
    [],
  );
  useEffect(
    () => () => {
      timers.feed.stop();
      timers.warmUp.stop();
      timers.closing.cancel();
    },
    [timers],
  );

  useEffect(() => dispatchDraft({ type: 'follow', tabId, url }), [tabId, url]);
  useEffect(() => dispatchList({ type: 'rows', rows: rows.length }), [rows.length]);

  useEffect(() => {
    timers.feed.textChanged(text, classifyInput(text).kind);
  }, [timers, text]);

  const firstTarget = rows[0]?.target;
  useEffect(() => {
    if (draft.edited) {
      timers.warmUp.changed(text, firstTarget);
    } else {
      timers.warmUp.stop();
    }
  }, [timers, draft.edited, text, firstTarget]);

  useEffect(() => {
    field.current?.focus();
    field.current?.select();
  }, [ui.focusRequest]);

  const { setSuggestionsOpen } = actions;
  useEffect(() => setSuggestionsOpen(visible), [setSuggestionsOpen, visible]);

  useSuggestionPanel({ owner, visible, rows, highlight, tokens, mode, box });

  // With the panel, the window losing the focus closes the list.
  useEffect(() => {
    if (owner === null) {
      return undefined;
    }
    const close = () => dispatchList({ type: 'close' });
    window.addEventListener('blur', close);
    return () => window.removeEventListener('blur', close);
  }, [owner]);

  const dismiss = () => {
    timers.closing.cancel();
    dispatchList({ type: 'close' });
    if (start) {
      // A start tab keeps its field: there is nothing else to type into.
      return;
    }
    field.current?.blur();
    actions.hideToolbar();
  };

  const choose = (row: SuggestionItem) => {
    dispatchDraft({ type: 'submit' });
    if (row.kind === 'open-tab' && row.tabId !== undefined) {
      actions.activateTab(row.tabId);
      dismiss();
      actions.focusPage();
    } else {
      actions.navigate(row.target);
      dismiss();
    }
  };

  // The panel's picks choose among the rows as they are when the pick arrives.
  const chooseAt = useRef<(index: number) => void>(() => {});
  chooseAt.current = (index) => {
    const row = rows[index];
    if (row) {
      choose(row);
    }
  };
  useEffect(() => {
    const choosePicked = (index: number) => chooseAt.current(index);
    omniboxPicks.current = choosePicked;
    return () => {
      if (omniboxPicks.current === choosePicked) {
        omniboxPicks.current = null;
      }
    };
  }, [omniboxPicks]);

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    switch (event.key) {
      case 'ArrowDown':
      case 'ArrowUp':
        if (visible) {
          // The caret stays where it is.
          event.preventDefault();
          dispatchList({ type: 'move', direction: event.key === 'ArrowDown' ? 1 : -1, rows: rows.length });
        }
        return;
      case 'Enter': {
        if (composing(event)) {
          return;
        }
        event.preventDefault();
        const highlighted = highlight >= 0 ? rows[highlight] : undefined;
        const first = rows[0];
        if (highlighted) {
          choose(highlighted);
        } else if (first?.kind === 'math') {
          choose(first);
        } else {
          if (text.trim() !== '') {
            dispatchDraft({ type: 'submit' });
            actions.navigate(text);
          }
          dismiss();
        }
        return;
      }
      case 'Escape':
        if (composing(event)) {
          return;
        }
        event.preventDefault();
        dispatchDraft({ type: 'reset', url });
        dismiss();
        if (tab?.kind === 'web') {
          actions.focusPage();
        }
        return;
    }
  };

  const lead = leadIcon(text, tab, failedIcon);

  return (
    <div ref={box} className="omnibox">
      <span className="omnibox-lead" aria-hidden="true">
        {lead.type === 'image' ? (
          <img src={lead.src} alt="" onError={() => setFailedIcon(lead.src)} />
        ) : (
          <Icon name={lead.type === 'magnifier' ? 'search' : 'globe'} size={15} />
        )}
      </span>
      <input
        ref={field}
        className="address-field"
        type="text"
        role="combobox"
        aria-label="Address and search bar"
        aria-expanded={visible}
        aria-controls={SUGGESTIONS_ID}
        aria-autocomplete="list"
        placeholder="Search or enter address"
        spellCheck={false}
        autoComplete="off"
        autoCorrect="off"
        autoCapitalize="off"
        disabled={!tab}
        value={text}
        onChange={(event) => {
          timers.closing.cancel();
          dispatchDraft({ type: 'edit', text: event.target.value });
          dispatchList({ type: 'edit' });
          actions.keepKeyboardFocus();
        }}
        onFocus={(event) => {
          timers.closing.cancel();
          dispatchList({ type: 'focus' });
          if (refocusing.current) {
            refocusing.current = false;
            return;
          }
          event.target.select();
          actions.keepKeyboardFocus();
        }}
        onBlur={(event) => {
          // Leaving the field drops the edit; the list closes a moment later, so that a press
          // on a row still counts.
          dispatchDraft({ type: 'reset', url });
          timers.closing.schedule(BLUR_CLOSE_MS, () => dispatchList({ type: 'close' }));
          // A start tab has nothing else to type into: a click on nothing focusable in this
          // window (not a switch to another window) leaves the focus here.
          if (start && event.relatedTarget === null) {
            const input = event.target;
            setTimeout(() => {
              if (document.hasFocus() && document.activeElement === document.body && !input.disabled) {
                refocusing.current = true;
                input.focus();
              }
            }, 0);
          }
        }}
        onKeyDown={onKeyDown}
      />
      {owner === null && visible && (
        <div id={SUGGESTIONS_ID} className="suggestions suggestions-inpage" role="listbox" aria-label="Suggestions">
          <SuggestionRows
            rows={rows.map((row) => ({ ...row, label: rowLabel(row) }))}
            highlight={highlight}
            inPage
            onPress={(index) => chooseAt.current(index)}
            onHover={(index) => dispatchList({ type: 'hover', index })}
          />
        </div>
      )}
    </div>
  );
}
