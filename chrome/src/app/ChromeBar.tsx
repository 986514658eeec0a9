import type { Ref } from 'react';

import { DownloadNotices } from '../features/notices/DownloadNotices';
import { UpdateNotice } from '../features/notices/UpdateNotice';
import { activeTab } from '../features/tabs/selectors';
import { TabStrip } from '../features/tabs/TabStrip';
import { Toolbar } from '../features/toolbar/Toolbar';
import { useWindow } from './WindowContext';

/** The strip, the address row when revealed (always over a start tab), and the notice rows. */
export function ChromeBar({ ref }: { ref: Ref<HTMLElement> }) {
  const { state, ui } = useWindow();
  // A start tab never hides its address row.
  const toolbar = ui.revealed || activeTab(state)?.kind === 'start';
  return (
    <header ref={ref} className="chrome-bar" data-toolbar-panel={ui.toolbarPanel ?? undefined}>
      <TabStrip />
      {toolbar && <Toolbar />}
      <UpdateNotice />
      <DownloadNotices />
    </header>
  );
}
