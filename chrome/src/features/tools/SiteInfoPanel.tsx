import { Icon } from '../../ui/Icon';
import { originHost } from './siteInfo';
import type { PanelProps } from './ToolPage';
import { readSiteInfoData } from './toolData';
import { useToolPanel } from './useToolPanel';

export function SiteInfoPanel({ owner, data, anchor }: PanelProps) {
  const panel = useToolPanel('siteinfo', owner, anchor, { selfSizing: true, escape: true });
  const { origin, protectionOn } = readSiteInfoData(data);
  const host = originHost(origin);
  const send = (event: string) => {
    void panel.emit(event, {}).then(panel.close);
  };
  return (
    <section className="tool-panel" role="dialog" aria-label={`Site information for ${host}`}>
      <h1 className="tool-title">Site Info</h1>
      <div className="site-name">
        <span className="site-host">{host}</span>
        <span className="site-origin">{origin}</span>
      </div>
      <div className="site-row">
        <span className={protectionOn ? 'site-dot site-dot-on' : 'site-dot'} />
        <span className="site-label">Tracker blocking</span>
        <span className="site-state">{protectionOn ? 'On' : 'Off'}</span>
        <button type="button" className="site-button" onClick={() => send('siteinfo://toggle')}>
          {protectionOn ? 'Turn off for this site' : 'Turn on for this site'}
        </button>
      </div>
      <div className="site-row">
        <Icon name="restart" size={15} />
        <span className="site-label">Fix loading issues</span>
        <button type="button" className="site-button" onClick={() => send('siteinfo://clear-data')}>
          Clear &amp; reload
        </button>
      </div>
      <p className="site-note">
        Clears this site's stored data and reloads. Recovers a page stuck on an error; may sign you out of the site.
      </p>
    </section>
  );
}
