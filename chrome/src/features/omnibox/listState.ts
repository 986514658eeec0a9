// Whether the suggestion list is open and which row is highlighted, as a reducer over the
// field's events and keys.

export interface ListState {
  open: boolean;
  /** The highlighted row, -1 for none. */
  highlight: number;
}

export type ListAction =
  /** The field took the focus. */
  | { type: 'focus' }
  /** The user changed the text. */
  | { type: 'edit' }
  /** Down or Up arrow over `rows` rows. */
  | { type: 'move'; direction: 1 | -1; rows: number }
  /** The pointer is over row `index`. */
  | { type: 'hover'; index: number }
  /** The rows are now `rows` many. */
  | { type: 'rows'; rows: number }
  | { type: 'close' };

export const closedList: ListState = { open: false, highlight: -1 };

/** The list is shown when it is open and has rows. */
export function listVisible(state: ListState, rows: number): boolean {
  return state.open && rows > 0;
}

export function listReducer(state: ListState, action: ListAction): ListState {
  switch (action.type) {
    case 'focus':
      return state.open ? state : { ...state, open: true };
    case 'edit':
      return state.open && state.highlight === -1 ? state : { open: true, highlight: -1 };
    case 'move': {
      if (!listVisible(state, action.rows)) {
        return state;
      }
      const last = action.rows - 1;
      const current = Math.min(state.highlight, last);
      const highlight =
        action.direction === 1 ? (current >= last ? 0 : current + 1) : current <= 0 ? last : current - 1;
      return { ...state, highlight };
    }
    case 'hover':
      return state.highlight === action.index ? state : { ...state, highlight: action.index };
    case 'rows':
      return state.highlight < action.rows ? state : { ...state, highlight: -1 };
    case 'close':
      return state.open || state.highlight !== -1 ? closedList : state;
  }
}
