import { useState } from 'react';

import logoUrl from '../../assets/logo-32.png';
import { Icon } from '../../ui/Icon';
import { tabIcon } from './selectors';
import type { ChromeTab } from './types';

export function TabIcon({ tab }: { tab: ChromeTab }) {
  // The icon data that failed to decode; new data gets a new try.
  const [failed, setFailed] = useState<string | null>(null);
  const kind = tabIcon(tab, failed !== null && failed === tab.iconData);
  switch (kind) {
    case 'spinner':
      return <Icon name="spinner" size={14} className="tab-icon spin" />;
    case 'warning':
      return <Icon name="warning" size={14} className="tab-icon icon-danger" />;
    case 'logo':
      return <img className="tab-icon" src={logoUrl} width={14} height={14} alt="" draggable={false} />;
    case 'favicon':
      return (
        <img
          className="tab-icon"
          src={tab.iconData}
          width={14}
          height={14}
          alt=""
          draggable={false}
          onError={() => setFailed(tab.iconData ?? null)}
        />
      );
    case 'globe':
      return <Icon name="globe" size={14} className="tab-icon icon-muted" />;
  }
}
