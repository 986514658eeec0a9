// The identity the service's pages hand to the browser ("vessaro://identity"): what the window
// keeps of it, and the theme it asks for.

import type { AgendaItem, BrowserIdentity } from '../../shell/records';
import { moodById } from '../theme/moods';
import type { ThemeRequest } from '../theme/useThemeRequest';

const OPTIONAL_TEXTS = [
  'email',
  'phone',
  'addressLine1',
  'addressLine2',
  'city',
  'region',
  'postalCode',
  'country',
  'organization',
  'sessionToken',
] as const;

type Fields = Record<string, unknown>;

const isRecord = (value: unknown): value is Fields => typeof value === 'object' && value !== null;
const textOf = (fields: Fields, key: string) => (typeof fields[key] === 'string' ? (fields[key] as string) : undefined);

function readAgendaItem(value: unknown): AgendaItem | null {
  if (!isRecord(value)) {
    return null;
  }
  const title = textOf(value, 'title');
  const startsAt = textOf(value, 'startsAt');
  if (title === undefined || startsAt === undefined) {
    return null;
  }
  const item: AgendaItem = { title, startsAt };
  const endsAt = textOf(value, 'endsAt');
  const location = textOf(value, 'location');
  if (endsAt !== undefined) {
    item.endsAt = endsAt;
  }
  if (location !== undefined) {
    item.location = location;
  }
  if (typeof value.allDay === 'boolean') {
    item.allDay = value.allDay;
  }
  return item;
}

/**
 * The identity in an event payload, or null when the payload is not an object. A member of the
 * wrong type counts as absent, an agenda item lacking its title or start is left out, and
 * unknown members are ignored.
 */
export function readIdentity(payload: unknown): BrowserIdentity | null {
  if (!isRecord(payload)) {
    return null;
  }
  const identity: BrowserIdentity = {
    signedIn: payload.signedIn === true,
    name: textOf(payload, 'name') ?? null,
    avatarUrl: textOf(payload, 'avatarUrl') ?? null,
    mood: textOf(payload, 'mood') ?? null,
    mode: textOf(payload, 'mode') ?? null,
  };
  for (const key of OPTIONAL_TEXTS) {
    const text = textOf(payload, key);
    if (text !== undefined) {
      identity[key] = text;
    }
  }
  if (Array.isArray(payload.agenda)) {
    identity.agenda = payload.agenda.map(readAgendaItem).filter((item): item is AgendaItem => item !== null);
  }
  return identity;
}

/**
 * The identity the window keeps after `next` arrives. A signed-in page that says nothing about
 * the agenda leaves the one shown before in place.
 */
export function nextIdentity(previous: BrowserIdentity | null, next: BrowserIdentity): BrowserIdentity {
  if (next.signedIn && next.agenda === undefined && previous?.agenda !== undefined) {
    return { ...next, agenda: previous.agenda };
  }
  return next;
}

/** The mood and mode a signed-in identity asks for; unknown names and signed-out identities ask for nothing. */
export function identityTheme(identity: BrowserIdentity): ThemeRequest {
  if (!identity.signedIn) {
    return {};
  }
  const theme: ThemeRequest = {};
  const mood = identity.mood === null ? undefined : moodById(identity.mood);
  if (mood) {
    theme.mood = mood;
  }
  if (identity.mode === 'light' || identity.mode === 'dark') {
    theme.mode = identity.mode;
  }
  return theme;
}
