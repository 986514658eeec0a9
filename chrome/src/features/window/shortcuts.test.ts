import { describe, expect, it } from 'vitest';

import { shortcutFor, type KeyPress } from './shortcuts';

const press = (key: string, mods: Partial<KeyPress> = {}): KeyPress => ({
  key,
  code: '',
  ctrlKey: false,
  metaKey: false,
  altKey: false,
  shiftKey: false,
  ...mods,
});
const ctrl = { ctrlKey: true };

describe('shortcutFor', () => {
  it.each([
    ['Ctrl+T opens a tab', press('t', ctrl), 'newTab'],
    ['Meta+T opens a tab', press('t', { metaKey: true }), 'newTab'],
    ['Ctrl+T with Caps Lock opens a tab', press('T', ctrl), 'newTab'],
    ['Ctrl+W closes the tab', press('w', ctrl), 'closeTab'],
    ['Ctrl+L focuses the address', press('l', ctrl), 'focusAddress'],
    ['Ctrl+[ goes back', press('[', ctrl), 'back'],
    ['Ctrl+] goes forward', press(']', ctrl), 'forward'],
    ['Ctrl+Alt+I opens developer tools', press('i', { ctrlKey: true, altKey: true }), 'devtools'],
    ['Ctrl+Alt+I by the physical key opens developer tools', press('ˆ', { ctrlKey: true, altKey: true, code: 'KeyI' }), 'devtools'],
    ['Ctrl+Alt+Right goes to the next tab', press('ArrowRight', { ctrlKey: true, altKey: true }), 'nextTab'],
    ['Ctrl+Alt+Left goes to the previous tab', press('ArrowLeft', { ctrlKey: true, altKey: true }), 'prevTab'],
    ['Ctrl+Tab goes to the next tab', press('Tab', ctrl), 'nextTab'],
    ['Ctrl+Shift+Tab goes to the previous tab', press('Tab', { ctrlKey: true, shiftKey: true }), 'prevTab'],
    ['Ctrl+Shift+T is not a shortcut', press('T', { ctrlKey: true, shiftKey: true }), null],
    ['Ctrl+Alt+T is not a shortcut', press('t', { ctrlKey: true, altKey: true }), null],
    ['T alone is not a shortcut', press('t'), null],
    ['Meta+Tab is not a shortcut', press('Tab', { metaKey: true }), null],
    ['Ctrl+Right without Alt is not a shortcut', press('ArrowRight', ctrl), null],
  ])('%s', (_case, keys, action) => {
    expect(shortcutFor(keys)).toBe(action);
  });
});
