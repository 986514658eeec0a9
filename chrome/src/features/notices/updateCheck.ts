// The background self-update a browser window starts shortly after it opens: check, download
// and install in one step, then offer a restart. Failures stay in the console.

import type { UpdateInfo } from '../../shell/records';

export const UPDATE_CHECK_DELAY_MS = 1500;

export interface UpdateService {
  check: () => Promise<UpdateInfo | null>;
  downloadAndInstall: () => Promise<unknown>;
}

/** Schedules the check; `onInstalled` gets the installed version. Returns the cancel function. */
export function scheduleUpdateCheck(service: UpdateService, onInstalled: (version: string) => void): () => void {
  let cancelled = false;
  const run = async () => {
    try {
      const update = await service.check();
      if (!update || cancelled) {
        return;
      }
      const { version } = update;
      await service.downloadAndInstall();
      if (!cancelled) {
        onInstalled(version);
      }
    } catch (error) {
      console.error('[updater] check/install failed (fail soft):', error);
    }
  };
  const timer = setTimeout(() => void run(), UPDATE_CHECK_DELAY_MS);
  return () => {
    cancelled = true;
    clearTimeout(timer);
  };
}

/** The notice text for an installed update. */
export function updateNoticeText(version: string | undefined): string {
  return `Update ready${version ? ` (${version})` : ''} — restart to apply`;
}
