import { useEffect, useRef, useState } from 'react';

import { listen } from '../../shell/shell';
import { watchDownloads, type DownloadNotice, type DownloadNoticeBoard } from './downloads';

export function useDownloadNotices(): { notices: DownloadNotice[]; dismiss: (key: string) => void } {
  const [notices, setNotices] = useState<DownloadNotice[]>([]);
  const board = useRef<DownloadNoticeBoard | null>(null);
  useEffect(() => {
    const current = watchDownloads(listen, setNotices);
    board.current = current;
    return () => {
      current.stop();
      board.current = null;
    };
  }, []);
  return { notices, dismiss: (key) => board.current?.dismiss(key) };
}
