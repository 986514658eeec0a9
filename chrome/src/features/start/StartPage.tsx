// What a start tab shows: signed out, a landing page coloured by the hour with the wordmark,
// the search box and the sign-in card; signed in, the user's greeting, today's agenda, the
// quick actions into the service and the recent addresses. Everything it opens goes through
// the window's navigation.

import { useState, type FormEvent } from 'react';

import type { AgendaItem, BrowserIdentity } from '../../shell/records';
import { Icon } from '../../ui/Icon';
import wordmarkDay from '../../assets/wordmark-day.svg';
import wordmarkNight from '../../assets/wordmark-night.svg';
import { classifyInput, displayHost } from '../address/address';
import { SignInCard } from '../account/SignInCard';
import type { SignInCompletion } from '../account/useAccount';
import { agendaTime, avatarLetter, faceAt, greetingLine, searchHint, serviceHost, type TimeFormat } from './startPage';
import { START_TILES } from './tiles';
import './start.css';

export const RECENTS_SHOWN = 6;

export interface StartPageProps {
  identity: BrowserIdentity | null;
  recents: readonly string[];
  /** Opens a text or an address in the start tab. */
  navigate: (input: string) => void;
  onSignInComplete: (completion: SignInCompletion) => Promise<void>;
  incognito: boolean;
  serviceOrigin: string;
  /** The local time the page is drawn at. */
  now?: () => Date;
  /** The locale and time zone of agenda times (the user's by default). */
  timeFormat?: TimeFormat;
}

function SearchBox({ navigate }: { navigate: (input: string) => void }) {
  const [text, setText] = useState('');
  const trimmed = text.trim();
  const hint = searchHint(text);
  const isSearch = classifyInput(text).kind === 'search';
  const submit = (event: FormEvent) => {
    event.preventDefault();
    if (trimmed !== '') {
      navigate(trimmed);
    }
  };
  return (
    <>
      <form className="start-search" role="search" onSubmit={submit}>
        <Icon name={isSearch ? 'search' : 'globe'} size={18} className="start-search-icon" />
        <input
          type="text"
          value={text}
          onChange={(event) => setText(event.target.value)}
          placeholder="Search or enter address"
          aria-label="Search or enter address"
          spellCheck={false}
          autoCorrect="off"
          autoCapitalize="off"
          autoComplete="off"
        />
        <button type="submit" className="start-go" aria-label="Go" disabled={trimmed === ''}>
          <Icon name="forward" size={18} />
        </button>
      </form>
      {hint !== null && <p className="start-hint">{hint}</p>}
    </>
  );
}

function Hero({ identity, hour }: { identity: BrowserIdentity; hour: number }) {
  const [failedAvatar, setFailedAvatar] = useState<string | null>(null);
  const avatar = identity.avatarUrl;
  const showImage = typeof avatar === 'string' && avatar !== '' && failedAvatar !== avatar;
  return (
    <header className="start-hero">
      {showImage ? (
        <img className="start-avatar" src={avatar} alt="" width={48} height={48} onError={() => setFailedAvatar(avatar)} />
      ) : (
        <span className="start-avatar start-avatar-letter" aria-hidden="true">
          {avatarLetter(identity.name)}
        </span>
      )}
      <div className="start-hero-text">
        <h1 className="start-greeting">{greetingLine(identity.name, hour)}</h1>
        <p className="start-subtitle">Your Vessaro, one tap away.</p>
      </div>
    </header>
  );
}

function Agenda({ agenda, timeFormat }: { agenda: readonly AgendaItem[]; timeFormat: TimeFormat | undefined }) {
  if (agenda.length === 0) {
    return (
      <section className="start-agenda" aria-label="Today's agenda">
        <div className="start-agenda-empty">
          <Icon name="calendar" size={18} />
          <span>Nothing else scheduled today.</span>
        </div>
      </section>
    );
  }
  const [next, ...rest] = agenda as [AgendaItem, ...AgendaItem[]];
  return (
    <section className="start-agenda" aria-label="Today's agenda">
      <div className="start-next">
        <div className="start-next-label">
          <Icon name="clock" size={14} />
          <span>Up next</span>
        </div>
        <div className="start-next-title">{next.title}</div>
        <div className="start-next-meta">
          <span className="start-next-time">{agendaTime(next, timeFormat)}</span>
          {next.location !== undefined && next.location !== '' && (
            <span className="start-next-location">
              <Icon name="pin" size={13} />
              {next.location}
            </span>
          )}
        </div>
      </div>
      {rest.length > 0 && (
        <ul className="start-agenda-list">
          {rest.map((item, index) => {
            const time = agendaTime(item, timeFormat);
            return (
              <li key={index} className="start-agenda-row">
                <span className="start-agenda-time">{time === '' ? '—' : time}</span>
                <span className="start-agenda-title">{item.title}</span>
                {item.location !== undefined && item.location !== '' && <span className="start-agenda-location">{item.location}</span>}
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}

function Tiles({ open }: { open: (path: string) => void }) {
  return (
    <div className="start-tiles" role="list" aria-label="Vessaro quick actions">
      {START_TILES.map((tile) => (
        <button key={tile.key} type="button" role="listitem" className="start-tile" onClick={() => open(tile.path)}>
          <Icon name={tile.icon} size={20} className="start-tile-icon" />
          <span className="start-tile-label">{tile.label}</span>
          <span className="start-tile-purpose">{tile.purpose}</span>
        </button>
      ))}
    </div>
  );
}

function Recents({ recents, navigate }: { recents: readonly string[]; navigate: (input: string) => void }) {
  return (
    <section className="start-recents" aria-label="Recent">
      <h2 className="start-recents-head">
        <Icon name="clock" size={14} />
        Recent
      </h2>
      <ul>
        {recents.slice(0, RECENTS_SHOWN).map((url, index) => (
          <li key={`${index}-${url}`}>
            <button type="button" className="start-recent" title={url} onClick={() => navigate(url)}>
              <span className="start-recent-host">{displayHost(url)}</span>
              <span className="start-recent-url">{url}</span>
            </button>
          </li>
        ))}
      </ul>
    </section>
  );
}

export function StartPage({ identity, recents, navigate, onSignInComplete, incognito, serviceOrigin, now = () => new Date(), timeFormat }: StartPageProps) {
  // The hour is read when the page is drawn.
  const hour = now().getHours();
  const signedIn = identity?.signedIn === true;
  const open = (path: string) => navigate(`${serviceOrigin}${path}`);

  if (signedIn && identity) {
    return (
      <div className="start">
        <div className="start-column">
          <Hero identity={identity} hour={hour} />
          <SearchBox navigate={navigate} />
          {identity.agenda !== undefined && <Agenda agenda={identity.agenda} timeFormat={timeFormat} />}
          <Tiles open={open} />
          {recents.length > 0 && <Recents recents={recents} navigate={navigate} />}
        </div>
      </div>
    );
  }

  const label = `Go to ${serviceHost(serviceOrigin)}`;
  const wordmark = (face: 'day' | 'night') => (
    <button type="button" className="start-wordmark" aria-label={label} title={label} onClick={() => navigate(serviceOrigin)}>
      <img src={face === 'day' ? wordmarkDay : wordmarkNight} alt="Vessaro" width={220} />
    </button>
  );

  // A private window keeps its own dark colours whatever the hour, like the rest of its chrome.
  if (incognito) {
    return (
      <div className="start start-private-face">
        <div className="start-column">
          {wordmark('night')}
          <SearchBox navigate={navigate} />
          <p className="start-private">New Private Tab: nothing from this window is saved to this device or your account.</p>
        </div>
      </div>
    );
  }

  const face = faceAt(hour);
  return (
    <div className={`start start-clean start-${face}`}>
      <div className="start-column">
        {wordmark(face)}
        <SearchBox navigate={navigate} />
        <SignInCard navigate={navigate} onComplete={onSignInComplete} />
      </div>
    </div>
  );
}
