// The page of a tool overlay web view: the panel its tool names.

import { OverlayPlaceholder } from '../../app/OverlayPlaceholder';
import { isComposited } from '../../shell/composited';
import { FindBar } from './FindBar';
import { SavedPanel } from './SavedPanel';
import { SharePanel } from './SharePanel';
import { SiteInfoPanel } from './SiteInfoPanel';
import { readAnchor } from './toolData';
import './tools.css';

export interface ToolMode {
  kind: 'tool-overlay';
  tool: string;
  data: unknown;
  owner: string;
}

export function ToolPage({ mode }: { mode: ToolMode }) {
  const owner = mode.owner === '' ? 'main' : mode.owner;
  const props = { owner, data: mode.data, anchor: readAnchor(mode.data) };
  if (!isComposited()) {
    document.documentElement.classList.add('uncomposited');
  }
  switch (mode.tool) {
    case 'saved':
      return <SavedPanel {...props} />;
    case 'share':
      return <SharePanel {...props} />;
    case 'siteinfo':
      return <SiteInfoPanel {...props} />;
    case 'find':
      return <FindBar owner={owner} data={mode.data} />;
    default:
      // The card and password panels arrive with their own feature.
      return <OverlayPlaceholder mode={mode} />;
  }
}

export interface PanelProps {
  owner: string;
  data: unknown;
  anchor: ReturnType<typeof readAnchor>;
}
