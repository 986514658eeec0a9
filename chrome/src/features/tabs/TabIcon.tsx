import { useState } from 'react';

import logoUrl from '../../assets/logo-32.png';
import { Icon } from '../../ui/Icon';
import { tabIcon } from './selectors';
import type { ChromeTab } from './types';

export function TabIcon({ tab }: { tab: ChromeTab }) {
  // The favicon that failed to load; a new favicon url gets a new try.
  const [failed, setFailed] = useState<string | null>(null);
  const kind = tabIcon(tab, failed !== null && failed === tab.favicon);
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
          src={tab.favicon}
          width={14}
          height={14}
          alt=""
          draggable={false}
          onError={() => setFailed(tab.favicon ?? null)}
        />
      );
    case 'globe':
      return <Icon name="globe" size={14} className="tab-icon icon-muted" />;
  }
}
