import { useEffect, useState } from 'react';

import { inShell, updater } from '../../shell/shell';
import { scheduleUpdateCheck } from './updateCheck';

/** The version of an update installed in the background, once this window has found one. */
export function useUpdateNotice(): { version: string | null; dismiss: () => void } {
  const [version, setVersion] = useState<string | null>(null);
  useEffect(() => (inShell() ? scheduleUpdateCheck(updater, setVersion) : undefined), []);
  return { version, dismiss: () => setVersion(null) };
}
