import { describe, expect, it } from 'vitest';

import { agendaTime, avatarLetter, faceAt, greetingLine, searchHint } from './startPage';

describe('the start page texts', () => {
  it.each<[string, number, string]>([
    ['Robin Quill', 4, 'Hello, Robin'],
    ['Robin Quill', 17, 'Good afternoon, Robin'],
    ['Robin Quill', 18, 'Good evening, Robin'],
    ['  Robin   Quill ', 5, 'Good morning, Robin'],
    ['', 10, 'Good morning'],
    ['   ', 12, 'Good afternoon'],
    ['', 3, 'Welcome to Vessaro'],
  ])('%j at %i:00 reads %j', (name, hour, line) => {
    expect(greetingLine(name, hour)).toBe(line);
  });

  it.each<[number, 'day' | 'night']>([
    [0, 'night'],
    [5, 'night'],
    [6, 'day'],
    [17, 'day'],
    [18, 'night'],
  ])('at %i:00 the clean face is %s', (hour, face) => {
    expect(faceAt(hour)).toBe(face);
  });

  it.each<[string | null, string]>([
    [null, 'S'],
    ['  ', 'S'],
    ['ada', 'A'],
    ['😀 Smile', '😀'],
  ])('the avatar letter of %j is %j', (name, letter) => {
    expect(avatarLetter(name)).toBe(letter);
  });

  it.each<[string, string | null]>([
    ['', null],
    ['   ', null],
    ['example.com/path', 'Go to example.com'],
    ['https://www.news.test/a', 'Go to news.test'],
    ['  cheap flights ', 'Find "cheap flights" on Vessaro'],
  ])('the hint of %j', (text, hint) => {
    expect(searchHint(text)).toBe(hint);
  });
});

describe('agenda times', () => {
  const format = { locale: 'en-US', timeZone: 'UTC' };
  it.each<[string, { startsAt: string; allDay?: boolean }, string]>([
    ['with an offset', { startsAt: '2026-12-15T09:05:00Z' }, '9:05 AM'],
    ['with a numeric offset', { startsAt: '2026-12-15T18:30:00+02:00' }, '4:30 PM'],
    ['with milliseconds', { startsAt: '2026-12-15T23:59:59.999Z' }, '11:59 PM'],
    ['all day, whatever the start', { startsAt: 'soon', allDay: true }, 'All day'],
    ['a date alone', { startsAt: '2026-12-15' }, ''],
    ['another form', { startsAt: 'Dec 15 2026 09:00' }, ''],
    ['an impossible time', { startsAt: '2026-12-15T25:61:00Z' }, ''],
    ['empty', { startsAt: '' }, ''],
  ])('%s', (_case, item, text) => {
    expect(agendaTime(item, format)).toBe(text);
  });

  it('reads a time without an offset as local time', () => {
    expect(agendaTime({ startsAt: '2026-12-15T07:45' }, { locale: 'en-US' })).toBe('7:45 AM');
  });

  it('writes the time in the locale it is given', () => {
    expect(agendaTime({ startsAt: '2026-12-15T21:05:00Z' }, { locale: 'de-DE', timeZone: 'UTC' })).toBe('21:05');
  });
});
