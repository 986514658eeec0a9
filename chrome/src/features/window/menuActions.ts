// The ids the application menu sends with "menu://action", as the native menu table declares
// them, and the check that a payload is one of them.

import { MENU_ACTION_IDS, type MenuActionId } from '../../shell/messages.generated';

/** Whether `name` is an id of the menu table; anything else the event carries is ignored. */
export function isMenuAction(name: unknown): name is MenuActionId {
  return typeof name === 'string' && (MENU_ACTION_IDS as readonly string[]).includes(name);
}
