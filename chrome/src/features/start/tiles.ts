// The start page's quick actions: a fixed list, each a path on the service's web origin.

import type { IconName } from '../../ui/Icon';

export interface StartTile {
  key: string;
  label: string;
  purpose: string;
  path: string;
  icon: IconName;
}

export const START_TILES: readonly StartTile[] = [
  { key: 'today', label: 'Today', purpose: 'Your day at a glance', path: '/me', icon: 'calendar' },
  { key: 'find', label: 'Find', purpose: 'Search with Vessaro', path: '/find', icon: 'search' },
  { key: 'notes', label: 'Notes', purpose: 'Jot it down', path: '/notes', icon: 'note' },
  { key: 'files', label: 'Files', purpose: 'Your documents', path: '/files', icon: 'folder' },
  { key: 'people', label: 'People', purpose: 'Contacts and groups', path: '/people', icon: 'person' },
  { key: 'settings', label: 'Settings', purpose: 'Account and privacy', path: '/settings', icon: 'gear' },
];
