import { DownloadPill } from './DownloadPill';
import { useDownloadNotices } from './useDownloadNotices';
import './notices.css';

export function DownloadNotices() {
  const { notices, dismiss } = useDownloadNotices();
  return notices.map((notice) => (
    <DownloadPill key={notice.key} notice={notice} onDismiss={() => dismiss(notice.key)} />
  ));
}
