// The window's own interface state beside its tabs.

export interface WindowUi {
  /** Whether the address toolbar row is shown. */
  revealed: boolean;
  /** Grows with every request to focus the address field, so a repeated request refocuses. */
  focusRequest: number;
  /** Whether the omnibox suggestion list is open. */
  suggestionsOpen: boolean;
  findBarOpen: boolean;
  /**
   * The tool panel a toolbar button opened, while it is open. It counts as part of the
   * toolbar: its taking the focus does not hide the toolbar.
   */
  toolbarPanel: string | null;
  /** Per tab, how often its inline frame was reloaded (only without the shell). */
  frameReloads: Record<string, number>;
}

export type UiAction =
  | { type: 'revealToolbar' }
  | { type: 'hideToolbar' }
  | { type: 'suggestionsOpen'; open: boolean }
  | { type: 'findBarOpen'; open: boolean }
  | { type: 'toolbarPanel'; tool: string | null }
  | { type: 'reloadFrame'; id: string };

export const initialUi: WindowUi = {
  revealed: false,
  focusRequest: 0,
  suggestionsOpen: false,
  findBarOpen: false,
  toolbarPanel: null,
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
    case 'toolbarPanel':
      return ui.toolbarPanel === action.tool ? ui : { ...ui, toolbarPanel: action.tool };
    case 'reloadFrame':
      return { ...ui, frameReloads: { ...ui.frameReloads, [action.id]: (ui.frameReloads[action.id] ?? 0) + 1 } };
  }
}
