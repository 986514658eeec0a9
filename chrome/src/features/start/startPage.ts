// What the start page says: its face by the local hour, the greeting, the avatar's letter, an
// agenda item's time and the search box's hint.

import type { AgendaItem } from '../../shell/records';
import { classifyInput, displayHost } from '../address/address';

export type StartFace = 'day' | 'night';

/** Night before 6:00 and from 18:00, else day. */
export function faceAt(hour: number): StartFace {
  return hour < 6 || hour >= 18 ? 'night' : 'day';
}

/** The greeting of the hour: none before 5:00. */
export function greetingAt(hour: number): string | null {
  if (hour < 5) {
    return null;
  }
  if (hour < 12) {
    return 'Good morning';
  }
  return hour < 18 ? 'Good afternoon' : 'Good evening';
}

/** The hero's line from the user's name (null or blank when unknown) and the local hour. */
export function greetingLine(name: string | null | undefined, hour: number): string {
  const first = (name ?? '').trim().split(/\s+/)[0] ?? '';
  const greeting = greetingAt(hour);
  if (greeting !== null && first !== '') {
    return `${greeting}, ${first}`;
  }
  if (first !== '') {
    return `Hello, ${first}`;
  }
  return greeting ?? 'Welcome to Vessaro';
}

/** The avatar's letter: the name's first character, upper-cased, else the "S" of "Signed in". */
export function avatarLetter(name: string | null | undefined): string {
  const text = (name ?? '').trim() || 'Signed in';
  return (Array.from(text)[0] ?? 'S').toUpperCase();
}

// ISO 8601 date-times only, with or without an offset: engines read other forms differently.
const ISO_DATE_TIME = /^\d{4}-\d{2}-\d{2}T\d{2}:\d{2}(?::\d{2}(?:\.\d{1,3})?)?(?:Z|[+-]\d{2}:\d{2})?$/;

export interface TimeFormat {
  locale?: string;
  timeZone?: string;
}

/** An agenda item's time: "All day", the local time of its start, or "" when unreadable. */
export function agendaTime(item: Pick<AgendaItem, 'startsAt' | 'allDay'>, format: TimeFormat = {}): string {
  if (item.allDay === true) {
    return 'All day';
  }
  if (typeof item.startsAt !== 'string' || !ISO_DATE_TIME.test(item.startsAt)) {
    return '';
  }
  const date = new Date(item.startsAt);
  if (Number.isNaN(date.getTime())) {
    return '';
  }
  try {
    return new Intl.DateTimeFormat(format.locale, { hour: 'numeric', minute: '2-digit', timeZone: format.timeZone }).format(date);
  } catch {
    return '';
  }
}

/** The line under the search box; null while the box is empty. */
export function searchHint(text: string): string | null {
  const input = classifyInput(text);
  if (input.query === '') {
    return null;
  }
  return input.kind === 'url' ? `Go to ${displayHost(input.target)}` : `Find "${input.query}" on Vessaro`;
}

/** The host a service address is named by, for the wordmark's label. */
export function serviceHost(origin: string): string {
  try {
    return new URL(origin).hostname;
  } catch {
    return origin;
  }
}
