import { describe, expect, it } from 'vitest';

import type { BrowserIdentity } from '../../shell/records';
import { identityTheme, nextIdentity, readIdentity } from './identity';

const signedOut: BrowserIdentity = { signedIn: false, name: null, avatarUrl: null, mood: null, mode: null };
const agenda = [{ title: 'Stand-up', startsAt: '09:00' }];

describe('reading an identity', () => {
  it.each([
    ['a non-object is no identity', 'signed-in', null],
    ['null is no identity', null, null],
    ['an empty object is signed out with null texts', {}, signedOut],
    [
      'members of the wrong type count as absent',
      { signedIn: 'yes', name: 7, mood: ['space'], mode: true, email: 1, agenda: 'today' },
      signedOut,
    ],
    [
      'text members and unknown members',
      { signedIn: true, name: 'Ada', mood: 'reef', mode: 'dark', city: 'Oslo', shoeSize: 44 },
      { signedIn: true, name: 'Ada', avatarUrl: null, mood: 'reef', mode: 'dark', city: 'Oslo' },
    ],
    [
      'agenda items without a title or a start are left out',
      {
        signedIn: true,
        agenda: [
          { title: 'Lunch', startsAt: '12:00', endsAt: '13:00', location: 'Café', allDay: 'no' },
          { title: 'No start' },
          'noise',
        ],
      },
      {
        ...signedOut,
        signedIn: true,
        agenda: [{ title: 'Lunch', startsAt: '12:00', endsAt: '13:00', location: 'Café' }],
      },
    ],
  ])('%s', (_case, payload, expected) => {
    expect(readIdentity(payload)).toEqual(expected);
  });
});

describe('the identity the window keeps', () => {
  const signedIn: BrowserIdentity = { ...signedOut, signedIn: true, name: 'Ada' };
  it.each([
    ['a signed-in identity without an agenda keeps the last agenda', { ...signedIn, agenda }, signedIn, { ...signedIn, agenda }],
    ['an empty agenda replaces the last one', { ...signedIn, agenda }, { ...signedIn, agenda: [] }, { ...signedIn, agenda: [] }],
    ['a signed-out identity replaces everything', { ...signedIn, agenda }, signedOut, signedOut],
    ['the first identity is taken as it is', null, signedIn, signedIn],
  ])('%s', (_case, previous, next, kept) => {
    expect(nextIdentity(previous, next)).toEqual(kept);
  });
});

describe('the theme an identity asks for', () => {
  it.each([
    ['signed in with a known mood and a mode', { signedIn: true, mood: 'space', mode: 'dark' }, { mood: 'space', mode: 'dark' }],
    ['an unknown mood leaves the mood alone', { signedIn: true, mood: 'neon', mode: 'light' }, { mode: 'light' }],
    ['an unknown mode leaves the mode alone', { signedIn: true, mood: 'reef', mode: 'sepia' }, { mood: 'reef' }],
    ['signed out asks for nothing', { signedIn: false, mood: 'space', mode: 'dark' }, {}],
  ])('%s', (_case, payload, expected) => {
    const theme = identityTheme(readIdentity(payload)!);
    expect({ mood: theme.mood?.id, mode: theme.mode }).toEqual({ mood: undefined, mode: undefined, ...expected });
  });
});
