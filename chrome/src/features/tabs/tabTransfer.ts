// Moving a tab out of this window: into another window (whose chrome adopts it through
// "tab://adopt") or into a new window seeded with its page. The web view does not travel: the
// target opens the same page anew and this window closes its tab once delivery succeeded.
// Dragging a tab out of the strip asks the shell where it landed; the tab menu names the
// target itself.

import type { AdoptTabSeed, CursorScreen, TabDropTarget, WindowInfo } from '../../shell/records';
import { currentWindow, inShell, invoke, invokeQuiet, windowLabel } from '../../shell/shell';
import { readTabMenuAction, tabMenuItems } from './tabMenu';
import type { ChromeState } from './types';

export type MoveTarget = { kind: 'new-window' } | { kind: 'window'; label: string };

export interface TabTransferDeps {
  currentState: () => ChromeState;
  /** Takes the tab out of this window's state. */
  removeTab: (id: string) => void;
  /** Runs a callback on the next animation frame. */
  nextFrame?: (callback: () => void) => void;
}

export interface TabTransfer {
  /** Resolves true when the tab was delivered (it then leaves this window a frame later). */
  moveTab: (tabId: string, target: MoveTarget) => Promise<boolean>;
  /** The tab was dragged out of the strip and released at `cursor` (screen coordinates). */
  dragOutTab: (tabId: string, cursor: CursorScreen) => Promise<void>;
  showTabMenu: (tabId: string) => Promise<void>;
  /** A choice from the tab menu, as "menu://tab-action" carries it. */
  applyTabMenuAction: (payload: unknown) => void;
}

/** The page a moved tab carries: a web tab's address and title; a start tab has none. */
export function movedPage(state: ChromeState, tabId: string): { url: string; title: string | null } | null {
  const tab = state.tabs.find((candidate) => candidate.id === tabId);
  if (!tab) {
    return null;
  }
  return tab.kind === 'web' ? { url: tab.url, title: tab.title } : { url: '', title: null };
}

export function dropTarget(result: TabDropTarget | null | undefined): MoveTarget {
  return result && typeof result.targetLabel === 'string'
    ? { kind: 'window', label: result.targetLabel }
    : { kind: 'new-window' };
}

/** The seed of a tab another window moved here ("tab://adopt"), or null without a string url. */
export function readAdoptSeed(payload: unknown): AdoptTabSeed | null {
  if (typeof payload !== 'object' || payload === null) {
    return null;
  }
  const { url, title } = payload as Record<string, unknown>;
  if (typeof url !== 'string') {
    return null;
  }
  return typeof title === 'string' ? { url, title } : { url };
}

export function createTabTransfer({
  currentState,
  removeTab,
  nextFrame = (callback) => requestAnimationFrame(() => callback()),
}: TabTransferDeps): TabTransfer {
  // Once the target has the page, the tab leaves; a window whose last tab left closes.
  const leave = (tabId: string) => {
    const state = currentState();
    if (!state.tabs.some((tab) => tab.id === tabId)) {
      return;
    }
    if (state.tabs.length === 1) {
      invokeQuiet('close_tab', { id: tabId });
      currentWindow.close().catch(() => removeTab(tabId));
    } else {
      removeTab(tabId);
      invokeQuiet('close_tab', { id: tabId });
    }
  };

  const moveTab = async (tabId: string, target: MoveTarget): Promise<boolean> => {
    const state = currentState();
    const page = movedPage(state, tabId);
    if (!inShell() || !page) {
      return false;
    }
    // A window's only tab moving into a new window would just swap one window for another.
    if (target.kind === 'new-window' && state.tabs.length === 1) {
      return false;
    }
    try {
      if (target.kind === 'window') {
        await invoke('reattach_tab', { targetLabel: target.label, url: page.url, title: page.title });
      } else {
        await invoke('open_window', { url: page.url, title: page.title });
      }
    } catch (error) {
      console.error('[tab-move] deliver failed', error);
      return false;
    }
    nextFrame(() => leave(tabId));
    return true;
  };

  const dragOutTab = async (tabId: string, cursor: CursorScreen): Promise<void> => {
    if (!inShell()) {
      return;
    }
    let result: TabDropTarget | null = null;
    try {
      result = await invoke('resolve_tab_drop', { sourceLabel: windowLabel(), cursorScreen: cursor });
      console.log('[tab-drop] resolveDrop', result);
    } catch (error) {
      console.error('[tab-drop] resolve failed', error);
    }
    await moveTab(tabId, dropTarget(result));
  };

  const showTabMenu = async (tabId: string): Promise<void> => {
    if (!inShell()) {
      return;
    }
    let others: WindowInfo[] = [];
    try {
      others = await invoke('list_other_windows', { current: windowLabel() });
    } catch {
      others = [];
    }
    const items = tabMenuItems(currentState(), tabId, others);
    if (items.length > 0) {
      invokeQuiet('popup_tab_menu', { chrome: windowLabel(), items });
    }
  };

  const applyTabMenuAction = (payload: unknown) => {
    const action = readTabMenuAction(payload);
    switch (action?.t) {
      case 'moveToNewWindow':
        void moveTab(action.tabId, { kind: 'new-window' });
        break;
      case 'moveToWindow':
        void moveTab(action.tabId, { kind: 'window', label: action.targetLabel });
        break;
      case 'inspect':
        invokeQuiet('open_devtools', { id: action.tabId });
        break;
      case undefined:
        break;
    }
  };

  return { moveTab, dragOutTab, showTabMenu, applyTabMenuAction };
}
