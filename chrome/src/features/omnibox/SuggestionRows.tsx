// The rows of a suggestion list, shared by the in-page list and the suggestion panel.

import { useState, type MouseEvent } from 'react';

import { Icon, type IconName } from '../../ui/Icon';
import type { SuggestionKind } from './suggestions';

export interface ShownRow {
  key: string;
  kind: SuggestionKind;
  title: string;
  subtitle: string;
  label: string;
  favicon?: string;
}

function kindIcon(row: ShownRow, inPage: boolean): IconName {
  switch (row.kind) {
    case 'math':
      return 'calculator';
    case 'action':
      return inPage && row.key === 'action:url' ? 'forward' : 'search';
    case 'prediction':
      return 'search';
    case 'recent':
      return 'history';
    case 'open-tab':
      return 'globe';
  }
}

function RowIcon({ row, inPage }: { row: ShownRow; inPage: boolean }) {
  // A failed icon falls back to the kind's icon until the row's icon changes.
  const [failed, setFailed] = useState<string | null>(null);
  if (row.favicon && row.favicon !== failed) {
    return <img className="suggestion-icon" src={row.favicon} alt="" width={15} height={15} onError={() => setFailed(row.favicon ?? null)} />;
  }
  return <Icon className="suggestion-icon" name={kindIcon(row, inPage)} size={15} />;
}

export interface SuggestionRowsProps {
  rows: readonly ShownRow[];
  highlight: number;
  /** The in-page list: arrows for addresses, hovering highlights. */
  inPage: boolean;
  /** A press on the row at `index` (the focus stays where it is). */
  onPress: (index: number) => void;
  onHover?: (index: number) => void;
  /** Maps a drawn row to the index its press reports (default: its place). */
  indexOf?: (position: number) => number;
}

export function SuggestionRows({ rows, highlight, inPage, onPress, onHover, indexOf = (at) => at }: SuggestionRowsProps) {
  return (
    <>
      {rows.map((row, position) => {
        const active = position === highlight;
        return (
          <div
            key={row.key}
            role="option"
            aria-selected={active}
            className={active ? 'suggestion suggestion-active' : 'suggestion'}
            onMouseDown={(event: MouseEvent) => {
              // The field keeps the focus.
              event.preventDefault();
              if (event.button === 0) {
                onPress(indexOf(position));
              }
            }}
            onMouseEnter={onHover ? () => onHover(position) : undefined}
          >
            <RowIcon row={row} inPage={inPage} />
            <span className="suggestion-text">
              <span className="suggestion-title">{row.title}</span>
              {row.subtitle !== '' && <span className="suggestion-subtitle">{row.subtitle}</span>}
            </span>
            <span className="suggestion-label">{row.label}</span>
          </div>
        );
      })}
    </>
  );
}
