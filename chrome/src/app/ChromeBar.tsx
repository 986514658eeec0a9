import type { Ref } from 'react';

import { DownloadNotices } from '../features/notices/DownloadNotices';
import { UpdateNotice } from '../features/notices/UpdateNotice';
import { TabStrip } from '../features/tabs/TabStrip';
import { Toolbar } from '../features/toolbar/Toolbar';
import { useWindow } from './WindowContext';

/** The strip, the address row when revealed, and the notice rows. */
export function ChromeBar({ ref }: { ref: Ref<HTMLElement> }) {
  const { ui } = useWindow();
  return (
    <header ref={ref} className="chrome-bar">
      <TabStrip />
      {ui.revealed && <Toolbar />}
      <UpdateNotice />
      <DownloadNotices />
    </header>
  );
}
