// Clearing the browser for the next user, as ordered steps each awaited before the next; a
// step that fails does not stop the ones after it.

export interface ClearSteps {
  /** Tells every other browser window to clear itself and close. */
  tellOtherWindows: () => Promise<void>;
  /** From now on the debounced saves of this window are skipped. */
  markClearing: () => void;
  /** Empties the cloud copy of the browser state. */
  clearCloud: () => Promise<void>;
  signOut: () => Promise<void>;
  /** Wipes the engine's website data; null without the shell. */
  wipeWebData: (() => Promise<void>) | null;
  /** Resets the stored lists. */
  resetStore: () => Promise<void>;
  /** Closes this window (rejects when it could not); null without the shell. */
  closeWindow: (() => Promise<void>) | null;
  /** Leaves this window as a new one: no tabs but a start tab, no lists, no identity. */
  clearWindow: () => void;
}

async function quietly(step: () => Promise<void>): Promise<void> {
  try {
    await step();
  } catch {
    // Failures of a step are ignored; the clearing goes on.
  }
}

/** Closes the window, or when that fails (or without the shell) clears it in place. */
async function closeOrClear(steps: Pick<ClearSteps, 'closeWindow' | 'clearWindow'>): Promise<'closed' | 'cleared'> {
  if (steps.closeWindow) {
    try {
      await steps.closeWindow();
      return 'closed';
    } catch {
      // Cleared in place below.
    }
  }
  steps.clearWindow();
  return 'cleared';
}

/** The whole reset, started in this window. */
export async function clearBrowserForNextUser(steps: ClearSteps): Promise<'closed' | 'cleared'> {
  await quietly(steps.tellOtherWindows);
  steps.markClearing();
  await quietly(steps.clearCloud);
  await quietly(steps.signOut);
  if (steps.wipeWebData) {
    await quietly(steps.wipeWebData);
  }
  await quietly(steps.resetStore);
  return closeOrClear(steps);
}

/** Another window started the reset: this one stops saving and closes (or clears itself). */
export function clearThisWindow(steps: Pick<ClearSteps, 'markClearing' | 'closeWindow' | 'clearWindow'>): Promise<'closed' | 'cleared'> {
  steps.markClearing();
  return closeOrClear(steps);
}
