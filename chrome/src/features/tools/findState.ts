// The find bar's state: its text and the last result for it.

export interface FindState {
  text: string;
  /** The last result for the current text; null when none came (or the text was cleared). */
  found: boolean | null;
}

export const initialFind: FindState = { text: '', found: null };

export type FindAction = { type: 'text'; text: string } | { type: 'result'; found: boolean };

export function findReducer(state: FindState, action: FindAction): FindState {
  switch (action.type) {
    case 'text':
      return action.text === '' ? { text: '', found: null } : { ...state, text: action.text };
    case 'result':
      return { ...state, found: action.found };
  }
}

/** The status line: "No results" while the last result is false and there is text. */
export function findStatus(state: FindState): string {
  return state.found === false && state.text !== '' ? 'No results' : '';
}

export interface FindQuery {
  tabId: string;
  query: string;
  forward: boolean;
  matchCase: boolean;
}

/** The search a key or button asks for, or null when there is nothing to search. */
export function findQuery(tabId: string, text: string, forward: boolean): FindQuery | null {
  return text === '' ? null : { tabId, query: text, forward, matchCase: false };
}

/** The search that clears the highlights. */
export function clearingQuery(tabId: string): FindQuery {
  return { tabId, query: '', forward: true, matchCase: false };
}
