// The suggestion panel's page: the rows its owner window last rendered, drawn on a transparent
// page in a panel window above the tab content. A press on a row tells the owner which.

import { useEffect, useLayoutEffect, useState } from 'react';

import { invokeQuiet, listen } from '../../shell/shell';
import { readRenderPayload, type PanelContent } from './renderPayload';
import { SuggestionRows } from './SuggestionRows';
import './omnibox.css';

const EMPTY: PanelContent = { rows: [], highlight: -1 };

export function OmniboxPanel({ owner }: { owner: string | null }) {
  const [content, setContent] = useState<PanelContent>(EMPTY);

  useEffect(() => {
    if (owner === null) {
      return undefined;
    }
    return listen('omnibox://render', (payload) => {
      const read = readRenderPayload(payload);
      if (read) {
        setContent(read);
      }
    });
  }, [owner]);

  useLayoutEffect(() => {
    const root = document.documentElement;
    for (const [name, value] of Object.entries(content.tokens ?? {})) {
      root.style.setProperty(name, value);
    }
    if (content.mode) {
      root.style.colorScheme = content.mode;
    }
  }, [content.tokens, content.mode]);

  if (owner === null) {
    return null;
  }
  const highlight = content.rows.findIndex((row) => row.index === content.highlight);
  return (
    <div className="suggestions suggestions-overlay" role="listbox" aria-label="Suggestions">
      <SuggestionRows
        rows={content.rows}
        highlight={highlight}
        inPage={false}
        indexOf={(position) => content.rows[position]!.index}
        onPress={(index) => invokeQuiet('omnibox_pick', { owner, index })}
      />
    </div>
  );
}
