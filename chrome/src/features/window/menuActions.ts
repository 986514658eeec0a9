// The names the application menu sends with "menu://action".

export const MENU_ACTIONS = [
  'new_tab',
  'new_incognito_window',
  'close_tab',
  'back',
  'forward',
  'reload',
  'hard_reload',
  'focus_address',
  'print',
  'find',
  'inspect',
  'next_tab',
  'prev_tab',
] as const;

export type MenuAction = (typeof MENU_ACTIONS)[number];

export function isMenuAction(name: unknown): name is MenuAction {
  return typeof name === 'string' && (MENU_ACTIONS as readonly string[]).includes(name);
}
