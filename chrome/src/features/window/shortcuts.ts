// The chrome's keyboard shortcuts. Mod is Control or Meta.

export type ShortcutAction =
  | 'newTab'
  | 'closeTab'
  | 'focusAddress'
  | 'back'
  | 'forward'
  | 'devtools'
  | 'nextTab'
  | 'prevTab';

export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
}

const PLAIN_MOD_KEYS: Record<string, ShortcutAction> = {
  t: 'newTab',
  w: 'closeTab',
  l: 'focusAddress',
  '[': 'back',
  ']': 'forward',
};

export function shortcutFor(press: KeyPress): ShortcutAction | null {
  const mod = press.ctrlKey || press.metaKey;
  if (press.ctrlKey && !press.altKey && !press.metaKey && press.key === 'Tab') {
    return press.shiftKey ? 'prevTab' : 'nextTab';
  }
  if (!mod) {
    return null;
  }
  if (press.altKey) {
    if (press.key === 'i' || press.key === 'I' || press.code === 'KeyI') {
      return 'devtools';
    }
    if (press.key === 'ArrowRight') {
      return 'nextTab';
    }
    if (press.key === 'ArrowLeft') {
      return 'prevTab';
    }
    return null;
  }
  if (press.shiftKey) {
    return null;
  }
  return PLAIN_MOD_KEYS[press.key.toLowerCase()] ?? null;
}
