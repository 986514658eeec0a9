import { act } from 'react';
import { createRoot, type Root as ReactRoot } from 'react-dom/client';
import { afterEach, describe, expect, it, vi } from 'vitest';

import type { AgendaItem, BrowserIdentity } from '../../shell/records';
import { StartPage, type StartPageProps } from './StartPage';

const client = vi.hoisted(() => ({ configured: false, currentUser: vi.fn() }));
vi.mock('../../service/account', () => ({ account: client }));

declare global {
  var IS_REACT_ACT_ENVIRONMENT: boolean;
}
globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const ORIGIN = 'https://vessaro.test';
let root: ReactRoot | null = null;
let container: HTMLDivElement;

const at = (hour: number, minute = 0) => () => new Date(2026, 11, 15, hour, minute);
const signedIn = (fields: Partial<BrowserIdentity> = {}): BrowserIdentity => ({
  signedIn: true,
  name: 'Robin Quill',
  avatarUrl: null,
  mood: null,
  mode: null,
  ...fields,
});

async function render(props: Partial<StartPageProps> = {}) {
  const navigate = vi.fn<(input: string) => void>();
  container = document.createElement('div');
  document.body.append(container);
  root = createRoot(container);
  await act(async () =>
    root!.render(
      <StartPage
        identity={null}
        recents={[]}
        navigate={navigate}
        onSignInComplete={async () => {}}
        incognito={false}
        serviceOrigin={ORIGIN}
        now={at(10)}
        timeFormat={{ locale: 'en-US', timeZone: 'UTC' }}
        {...props}
      />,
    ),
  );
  return navigate;
}

afterEach(async () => {
  await act(async () => root?.unmount());
  root = null;
  container.remove();
});

const page = () => container.firstElementChild as HTMLElement;
const text = (selector: string) => container.querySelector(selector)?.textContent ?? null;
const field = () => container.querySelector<HTMLInputElement>('input[aria-label="Search or enter address"]')!;
const go = () => container.querySelector<HTMLButtonElement>('button[aria-label="Go"]')!;

async function type(value: string) {
  const input = field();
  await act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, 'value')!.set!.call(input, value);
    input.dispatchEvent(new Event('input', { bubbles: true }));
  });
}

describe('the start page faces', () => {
  it.each<[number, number, string, string]>([
    [5, 30, 'start start-clean start-night', 'night'],
    [6, 0, 'start start-clean start-day', 'day'],
    [18, 0, 'start start-clean start-night', 'night'],
  ])('signed out at %i:%i has the classes %j and the %s wordmark', async (hour, minute, classes, wordmark) => {
    await render({ now: at(hour, minute) });
    expect(page().className).toBe(classes);
    const image = container.querySelector<HTMLImageElement>('.start-wordmark img')!;
    expect(image.alt).toBe('Vessaro');
    expect(image.getAttribute('src')).toContain(`wordmark-${wordmark}`);
    expect(container.querySelector('[aria-label="Vessaro quick actions"]')).toBeNull();
  });

  it('signed out: the wordmark leads to the service, the sign-in card shows, no recents', async () => {
    const navigate = await render({ recents: ['https://a.test/'] });
    const wordmark = container.querySelector<HTMLButtonElement>('.start-wordmark')!;
    expect([wordmark.getAttribute('aria-label'), wordmark.title]).toEqual(['Go to vessaro.test', 'Go to vessaro.test']);
    await act(async () => wordmark.click());
    expect(navigate).toHaveBeenCalledWith(ORIGIN);
    expect(container.querySelector('.signin-card')).not.toBeNull();
    expect(container.querySelector('[aria-label="Recent"]')).toBeNull();
  });

  it('a private window shows no sign-in card and keeps its dark face by day', async () => {
    await render({ incognito: true, now: at(10, 0) });
    expect(container.querySelector('.signin-card')).toBeNull();
    expect(page().className).toBe('start start-private-face');
  });

  it.each<[string, Partial<BrowserIdentity>, number, string, string]>([
    ['Robin at 4:30', {}, 4, 'Hello, Robin', 'R'],
    ['Robin at 17:59', {}, 17, 'Good afternoon, Robin', 'R'],
    ['Robin at 18:00', {}, 18, 'Good evening, Robin', 'R'],
    ['no name at 10:00', { name: null }, 10, 'Good morning', 'S'],
    ['a name of spaces at 10:00', { name: '   ' }, 10, 'Good morning', 'S'],
  ])('signed in, %s', async (_case, fields, hour, greeting, letter) => {
    await render({ identity: signedIn(fields), now: at(hour, hour === 17 ? 59 : hour === 4 ? 30 : 0) });
    expect(page().className).toBe('start');
    expect(text('.start-greeting')).toBe(greeting);
    expect(text('.start-avatar-letter')).toBe(letter);
    expect(text('.start-subtitle')).toBe('Your Vessaro, one tap away.');
  });

  it('shows the avatar until it fails to load, then the letter', async () => {
    await render({ identity: signedIn({ avatarUrl: 'https://vessaro.test/a.png' }) });
    const image = container.querySelector<HTMLImageElement>('img.start-avatar')!;
    expect(container.querySelector('.start-avatar-letter')).toBeNull();
    await act(async () => image.dispatchEvent(new Event('error')));
    expect(container.querySelector('img.start-avatar')).toBeNull();
    expect(text('.start-avatar-letter')).toBe('R');
  });
});

describe('the agenda', () => {
  const item = (title: string, fields: Partial<AgendaItem> = {}): AgendaItem => ({ title, startsAt: '2026-12-15T09:05:00Z', ...fields });
  const agenda = () => container.querySelector('[aria-label="Today\'s agenda"]');

  it.each<[string, AgendaItem[] | undefined, { empty?: string; next?: string | null; rows: string[] } | null]>([
    ['absent', undefined, null],
    ['empty', [], { empty: 'Nothing else scheduled today.', next: null, rows: [] }],
    ['one item: only the "Up next" card', [item('Standup', { location: 'Room 4' })], { next: 'Up nextStandup9:05 AMRoom 4', rows: [] }],
    ['all day', [item('Holiday', { allDay: true })], { next: 'Up nextHoliday' + 'All day', rows: [] }],
    [
      'the rest as rows, an unreadable time as a dash',
      [item('Standup'), item('Lunch', { startsAt: 'noon', location: 'Café' }), item('Review', { startsAt: '2026-12-15T16:30:00Z' })],
      { next: 'Up nextStandup9:05 AM', rows: ['—LunchCafé', '4:30 PMReview'] },
    ],
  ])('%s', async (_case, items, expected) => {
    await render({ identity: signedIn(items === undefined ? {} : { agenda: items }) });
    if (expected === null) {
      expect(agenda()).toBeNull();
      return;
    }
    expect(text('.start-agenda-empty')).toBe(expected.empty ?? null);
    expect(text('.start-next')).toBe(expected.next ?? null);
    expect([...container.querySelectorAll('.start-agenda-row')].map((row) => row.textContent)).toEqual(expected.rows);
  });
});

describe('the search box', () => {
  it('hints an address or a search, and goes only with text', async () => {
    const navigate = await render();
    expect(go().disabled).toBe(true);
    await type('example.com/a');
    expect(text('.start-hint')).toBe('Go to example.com');
    expect(go().disabled).toBe(false);
    await type('blue whales');
    expect(text('.start-hint')).toBe('Find "blue whales" on Vessaro');
    await type('   ');
    expect(text('.start-hint')).toBeNull();
    expect(go().disabled).toBe(true);
    await type('  blue whales ');
    await act(async () => go().click());
    expect(navigate).toHaveBeenCalledWith('blue whales');
    expect([field().getAttribute('spellcheck'), field().getAttribute('autocorrect'), field().getAttribute('autocapitalize')]).toEqual(['false', 'off', 'off']);
  });
});

describe('signed in: tiles and recents', () => {
  it('has six tiles into the service, the first the user\'s page', async () => {
    const navigate = await render({ identity: signedIn() });
    const tiles = [...container.querySelectorAll<HTMLButtonElement>('[aria-label="Vessaro quick actions"] [role="listitem"]')];
    expect(tiles.map((tile) => tile.querySelector('.start-tile-label')?.textContent)).toEqual(['Today', 'Find', 'Notes', 'Files', 'People', 'Settings']);
    await act(async () => tiles[0]!.click());
    expect(navigate).toHaveBeenCalledWith(`${ORIGIN}/me`);
  });

  it.each<[string, number, number]>([
    ['25 stored: the first 6', 25, 6],
    ['none: no block', 0, 0],
  ])('recents, %s', async (_case, stored, shown) => {
    const recents = Array.from({ length: stored }, (_, i) => `https://www.site${i}.test/page`);
    const navigate = await render({ identity: signedIn(), recents });
    const rows = [...container.querySelectorAll<HTMLButtonElement>('.start-recent')];
    expect(rows).toHaveLength(shown);
    expect(container.querySelector('[aria-label="Recent"]') !== null).toBe(shown > 0);
    if (shown > 0) {
      expect([rows[0]!.title, text('.start-recent-host')]).toEqual([recents[0], 'site0.test']);
      await act(async () => rows[5]!.click());
      expect(navigate).toHaveBeenCalledWith(recents[5]);
    }
  });
});
