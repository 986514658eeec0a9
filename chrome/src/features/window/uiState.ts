// The window's own interface state beside its tabs.

export interface WindowUi {
  /** Whether the address toolbar row is shown. */
  revealed: boolean;
  /** Grows with every request to focus the address field, so a repeated request refocuses. */
  focusRequest: number;
  /** Whether the omnibox suggestion list is open. */
  suggestionsOpen: boolean;
  findBarOpen: boolean;
  /** Per tab, how often its inline frame was reloaded (only without the shell). */
  frameReloads: Record<string, number>;
}

export type UiAction =
  | { type: 'revealToolbar' }
  | { type: 'hideToolbar' }
  | { type: 'suggestionsOpen'; open: boolean }
  | { type: 'findBarOpen'; open: boolean }
  | { type: 'reloadFrame'; id: string };

export const initialUi: WindowUi = {
  revealed: false,
  focusRequest: 0,
  suggestionsOpen: false,
  findBarOpen: false,
  frameReloads: {},
};

export function uiReducer(ui: WindowUi, action: UiAction): WindowUi {
  switch (action.type) {
    case 'revealToolbar':
      return { ...ui, revealed: true, focusRequest: ui.focusRequest + 1 };
    case 'hideToolbar':
      return ui.revealed || ui.suggestionsOpen ? { ...ui, revealed: false, suggestionsOpen: false } : ui;
    case 'suggestionsOpen':
      return ui.suggestionsOpen === action.open ? ui : { ...ui, suggestionsOpen: action.open };
    case 'findBarOpen':
      return ui.findBarOpen === action.open ? ui : { ...ui, findBarOpen: action.open };
    case 'reloadFrame':
      return { ...ui, frameReloads: { ...ui.frameReloads, [action.id]: (ui.frameReloads[action.id] ?? 0) + 1 } };
  }
}
