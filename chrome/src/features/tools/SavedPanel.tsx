import { useState } from 'react';

import { Icon } from '../../ui/Icon';
import type { PanelProps } from './ToolPage';
import { readSavedData, rowHost } from './toolData';
import { useToolPanel } from './useToolPanel';

export function SavedPanel({ owner, data, anchor }: PanelProps) {
  const panel = useToolPanel('saved', owner, anchor, { selfSizing: true, escape: true });
  const [pages, setPages] = useState(() => readSavedData(data));
  return (
    <section className="tool-panel" role="dialog" aria-label="Saved pages">
      <h1 className="tool-title">Saved</h1>
      {pages.length === 0 ? (
        <p className="tool-empty">No saved pages yet. Use the star to save the page you are on.</p>
      ) : (
        <ul className="saved-list">
          {pages.map((page, index) => {
            const host = rowHost(page.url);
            const name = page.title === '' ? host : page.title;
            return (
              <li key={`${index}:${page.url}`} className="saved-row">
                <button
                  type="button"
                  className="saved-open"
                  title={page.url}
                  onClick={() => {
                    void panel.emit('saved://open', { url: page.url }).then(panel.close);
                  }}
                >
                  <Icon name="globe" size={16} />
                  <span className="saved-text">
                    <span className="saved-name">{name}</span>
                    <span className="saved-host">{host}</span>
                  </span>
                </button>
                <button
                  type="button"
                  className="saved-remove"
                  title="Remove"
                  aria-label={`Remove ${name} from Saved`}
                  onClick={() => {
                    setPages((list) => list.filter((entry) => entry.url !== page.url));
                    void panel.emit('saved://remove', { url: page.url });
                  }}
                >
                  <Icon name="trash" size={15} />
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}
