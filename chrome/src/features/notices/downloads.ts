// Download notices: one per download id, replaced by each newer event for that id and removed
// a few seconds after any event that is not "started".

import type { DownloadPayload, DownloadPhase } from '../../shell/records';

export type NoticeTone = 'ok' | 'warn' | 'danger';
export type NoticeIcon = 'spinner' | 'check' | 'warning' | 'shield';

export interface DownloadNotice {
  /** The download's id. */
  key: string;
  phase: DownloadPhase;
  filename: string;
  reason?: string;
}

const PHASES: Record<DownloadPhase, true> = { started: true, saved: true, unscanned: true, blocked: true, error: true };

const isPhase = (phase: unknown): phase is DownloadPhase => typeof phase === 'string' && Object.hasOwn(PHASES, phase);

export const DOWNLOAD_EVENT = 'tab://download';

/** The notice a "tab://download" payload stands for, or null for a payload it cannot show. */
export function readDownloadEvent(payload: unknown): DownloadNotice | null {
  if (typeof payload !== 'object' || payload === null) {
    return null;
  }
  const { id, phase, filename, reason } = payload as Record<string, unknown>;
  if (typeof id !== 'string' || typeof filename !== 'string' || !isPhase(phase)) {
    return null;
  }
  const notice: DownloadNotice = { key: id, phase, filename };
  return typeof reason === 'string' && reason !== '' ? { ...notice, reason } : notice;
}

export function withNotice(notices: readonly DownloadNotice[], notice: DownloadNotice): DownloadNotice[] {
  return [...withoutNotice(notices, notice.key), notice];
}

export function withoutNotice(notices: readonly DownloadNotice[], key: string): DownloadNotice[] {
  return notices.filter((notice) => notice.key !== key);
}

/** How long a notice in `phase` stays, or null while the download is still being checked. */
export function noticeLifetimeMs(phase: DownloadPhase): number | null {
  switch (phase) {
    case 'started':
      return null;
    case 'blocked':
      return 8000;
    default:
      return 5000;
  }
}

export interface NoticeLook {
  text: string;
  icon: NoticeIcon;
  tone: NoticeTone;
}

export function describeNotice({ phase, filename, reason }: DownloadNotice): NoticeLook {
  switch (phase) {
    case 'started':
      return { text: `Scanning ${filename}...`, icon: 'spinner', tone: 'ok' };
    case 'saved':
      return { text: `Saved ${filename}`, icon: 'check', tone: 'ok' };
    case 'unscanned':
      return { text: `${filename} — ${reason ?? 'saved without full scan'}`, icon: 'warning', tone: 'warn' };
    case 'blocked':
      return { text: `Blocked ${filename}${reason ? ` — ${reason}` : ''}`, icon: 'shield', tone: 'danger' };
    case 'error':
      return { text: `${filename} — ${reason ?? 'download failed'}`, icon: 'warning', tone: 'warn' };
  }
}

type Listen = (event: typeof DOWNLOAD_EVENT, callback: (payload: DownloadPayload) => void) => () => void;

export interface DownloadNoticeBoard {
  dismiss: (key: string) => void;
  stop: () => void;
}

/**
 * Follows "tab://download" through `listen` and reports the notice list after every change.
 * A removal timer removes whatever notice holds its key when it fires, even a newer one.
 */
export function watchDownloads(listen: Listen, onChange: (notices: DownloadNotice[]) => void): DownloadNoticeBoard {
  let notices: DownloadNotice[] = [];
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const set = (next: DownloadNotice[]) => {
    notices = next;
    onChange(notices);
  };
  const dismiss = (key: string) => {
    if (notices.some((notice) => notice.key === key)) {
      set(withoutNotice(notices, key));
    }
  };
  const unlisten = listen(DOWNLOAD_EVENT, (payload) => {
    const notice = readDownloadEvent(payload);
    if (!notice) {
      return;
    }
    set(withNotice(notices, notice));
    const lifetime = noticeLifetimeMs(notice.phase);
    if (lifetime !== null) {
      const timer = setTimeout(() => {
        timers.delete(timer);
        dismiss(notice.key);
      }, lifetime);
      timers.add(timer);
    }
  });
  return {
    dismiss,
    stop: () => {
      unlisten();
      timers.forEach(clearTimeout);
      timers.clear();
    },
  };
}
