import { useEffect, useState } from 'react';

import { desktop, inShell, invoke } from '../../shell/shell';
import { Icon, type IconName } from '../../ui/Icon';
import { emailUrl, messageUrl } from './share';
import type { PanelProps } from './ToolPage';
import { readShareData } from './toolData';
import { useToolPanel } from './useToolPanel';

export const COPIED_HOLD_MS = 650;

/** Whether the desktop has a default handler for `scheme` (without the shell: assumed). */
function useHandler(scheme: string): boolean {
  const [present, setPresent] = useState(!inShell());
  useEffect(() => {
    if (!inShell()) {
      return;
    }
    let alive = true;
    desktop.defaultHandler(scheme).then(
      (name) => alive && setPresent(name !== null),
      () => {},
    );
    return () => {
      alive = false;
    };
  }, [scheme]);
  return present;
}

function copy(text: string): Promise<unknown> {
  return inShell() ? desktop.copyText(text) : navigator.clipboard.writeText(text);
}

export function SharePanel({ owner, data, anchor }: PanelProps) {
  const panel = useToolPanel('share', owner, anchor, { selfSizing: true, escape: true });
  const { url, title } = readShareData(data);
  const sms = useHandler('sms');
  const mail = useHandler('mailto');
  const [copied, setCopied] = useState(false);

  const openExternal = (address: string) => {
    void invoke('open_external', { url: address })
      .catch(() => {})
      .then(panel.close);
  };

  const row = (label: string, icon: IconName, act: () => void) => (
    <button type="button" role="menuitem" className="share-row" onClick={act}>
      <Icon name={icon} size={16} />
      <span>{label}</span>
    </button>
  );

  return (
    <section className="tool-panel" role="menu" aria-label="Share link">
      <h1 className="tool-title">Share Link</h1>
      {sms && row('Message', 'message', () => openExternal(messageUrl(url)))}
      {mail && row('Email', 'mail', () => openExternal(emailUrl(url, title)))}
      {row(copied ? 'Copied' : 'Copy link', copied ? 'check' : 'link', () => {
        copy(url).then(
          () => {
            setCopied(true);
            setTimeout(panel.close, COPIED_HOLD_MS);
          },
          panel.close,
        );
      })}
    </section>
  );
}
