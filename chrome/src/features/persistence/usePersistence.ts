// The window's persisted lists as React state: the saved pages, the origins without tracker
// blocking and the restore offer, loaded once at the window's start and written back as they
// change; the session and the recents are written as the tabs and the recents change.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { seams } from '../../app/seams';
import { cloudDocument, type CloudDocument } from '../../service/cloudDocument';
import { isTrustedServiceText, serviceConfig } from '../../service/config';
import { invokeLogged } from '../../shell/shell';
import type { ChromeState } from '../tabs/types';
import { offersCloudSession, readCloudSaved, readCloudSession, unseenSaved } from './cloudState';
import { Persistence } from './persistence';
import { applySavedChange, toggleChange, type SavedChange } from './savedPages';
import { restoredSession } from './snapshot';
import type { SavedPage, SessionSnapshot } from './storedValues';

export interface PersistenceActions {
  /** Saves the page, or removes every entry of its url when it is saved. */
  toggleSaved: (page: SavedPage) => void;
  removeSaved: (url: string) => void;
  /** Adds an origin to the set without blocking (`disabled`) or takes it out; writes the set. */
  setBlockingOff: (origin: string, disabled: boolean) => void;
  restore: () => void;
  dismissOffer: () => void;
  /** From now on no debounced save of this window writes (it is being cleared). */
  markClearing: () => void;
  /** Empties the store; no debounced save of this window writes after it. */
  reset: () => Promise<void>;
  /** Forgets the saved pages and the restore offer in this window, writing nothing. */
  forgetLists: () => void;
}

export interface PersistenceState {
  saved: SavedPage[];
  /** Origins where tracker blocking is off. */
  blockingOff: string[];
  /** The stored session offered for restoring, or null. */
  offer: SessionSnapshot | null;
  /** The current lists, for handlers registered once. */
  currentSaved: () => SavedPage[];
  currentBlockingOff: () => string[];
  persistenceActions: PersistenceActions;
}

export interface PersistenceDeps {
  incognito: boolean;
  /** Whether the window was opened with a torn-off tab (it never offers a session). */
  seeded: boolean;
  state: ChromeState;
  recents: string[];
  replaceRecents: (list: string[]) => void;
  restoreTabs: (restored: ReturnType<typeof restoredSession>) => void;
  /** The user's cloud copy; the window's own by default. */
  cloud?: Pick<CloudDocument, 'read' | 'setUser' | 'clear' | 'writeSession' | 'writeSaved'>;
}

function useLatest<T>(value: T): { current: T } {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}

const isServiceAddress = (url: string) => isTrustedServiceText(url, serviceConfig);

export function usePersistence({
  incognito,
  seeded,
  state,
  recents,
  replaceRecents,
  restoreTabs,
  cloud = cloudDocument,
}: PersistenceDeps): PersistenceState {
  const persistence = useMemo(
    () =>
      new Persistence({
        incognito,
        cloud: { writeSession: (session) => cloud.writeSession(session), writeSaved: (saved) => cloud.writeSaved(saved) },
      }),
    [incognito, cloud],
  );
  const [saved, setSaved] = useState<SavedPage[]>([]);
  const [blockingOff, setBlockingOffList] = useState<string[]>([]);
  const [offer, setOffer] = useState<SessionSnapshot | null>(null);
  const savedRef = useLatest(saved);
  const blockingRef = useLatest(blockingOff);
  const offerRef = useLatest(offer);
  const stateRef = useLatest(state);
  const loading = useRef<Promise<void>>(Promise.resolve());
  /** Counts the window's clearings: a cloud read that began before one is not applied. */
  const clearings = useRef(0);

  useEffect(() => {
    let alive = true;
    loading.current = persistence.load(
      (lists) => {
        savedRef.current = lists.saved;
        setSaved(lists.saved);
        if (lists.recents.length > 0 && !incognito) {
          replaceRecents(lists.recents);
        }
        if (lists.blockingOff.length > 0) {
          blockingRef.current = lists.blockingOff;
          setBlockingOffList(lists.blockingOff);
          void invokeLogged('set_blocking_disabled_origins', { origins: lists.blockingOff });
        }
        if (!seeded && !incognito && lists.session && lists.session.tabs.length > 0) {
          setOffer(lists.session);
        }
      },
      () => alive,
    );
    return () => {
      alive = false;
      persistence.dispose();
    };
    // Loaded once per window.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [persistence]);

  // The cloud copy, once per window after the sign-in (again after a reset): its session is
  // offered while no web tab but the service's is open, its unseen saved pages go last.
  useEffect(() => {
    let alive = true;
    const unregisterLoad = seams.loadCloudState.register((uid) => {
      cloud.setUser(uid);
      const generation = clearings.current;
      void (async () => {
        await loading.current;
        const data = await cloud.read(uid).catch(() => null);
        if (!alive || generation !== clearings.current) {
          return;
        }
        const session = readCloudSession(data?.session);
        if (!seeded && offersCloudSession(session, stateRef.current.tabs, incognito, isServiceAddress)) {
          offerRef.current = session;
          setOffer(session);
        }
        const unseen = unseenSaved(savedRef.current, readCloudSaved(data?.saved));
        if (unseen.length > 0) {
          persistence.addCloudSaved(unseen);
          const list = [...savedRef.current, ...unseen];
          savedRef.current = list;
          setSaved(list);
        }
      })();
    });
    const unregisterClear = seams.clearCloudCopy.register(() => cloud.clear());
    return () => {
      alive = false;
      unregisterLoad();
      unregisterClear();
    };
  }, [persistence, cloud, incognito, seeded, stateRef, offerRef, savedRef]);

  useEffect(() => persistence.sessionChanged(state), [persistence, state]);
  useEffect(() => persistence.recentsChanged(recents), [persistence, recents]);
  useEffect(
    () => seams.saveSessionBeforeWindowCloses.register((closing) => persistence.saveSessionNow(closing)),
    [persistence],
  );

  const persistenceActions = useMemo<PersistenceActions>(() => {
    // The window shows the change at once, then the list as written: the store's, with what
    // other windows saved meanwhile.
    const changeSaved = (change: SavedChange) => {
      const shown = applySavedChange(savedRef.current, change);
      savedRef.current = shown;
      setSaved(shown);
      void persistence.changeSaved(change).then((written) => {
        if (savedRef.current === shown) {
          savedRef.current = written;
          setSaved(written);
        }
      });
    };
    return {
      toggleSaved: (page) => changeSaved(toggleChange(savedRef.current, page)),
      removeSaved: (url) => changeSaved({ remove: url }),
      setBlockingOff: (origin, disabled) => {
        const others = blockingRef.current.filter((entry) => entry !== origin);
        const list = disabled ? [...others, origin] : others;
        blockingRef.current = list;
        setBlockingOffList(list);
        void persistence.saveBlockingOff(list);
      },
      restore: () => {
        const snapshot = offerRef.current;
        if (!snapshot) {
          return;
        }
        offerRef.current = null;
        setOffer(null);
        restoreTabs(restoredSession(snapshot));
      },
      dismissOffer: () => {
        offerRef.current = null;
        setOffer(null);
      },
      markClearing: () => {
        clearings.current += 1;
        persistence.markClearing();
      },
      reset: () => persistence.reset(),
      forgetLists: () => {
        clearings.current += 1;
        persistence.forgetCloudSaved();
        savedRef.current = [];
        setSaved([]);
        offerRef.current = null;
        setOffer(null);
      },
    };
  }, [persistence, restoreTabs, savedRef, blockingRef, offerRef, clearings]);

  const currentSaved = useCallback(() => savedRef.current, [savedRef]);
  const currentBlockingOff = useCallback(() => blockingRef.current, [blockingRef]);
  return { saved, blockingOff, offer, currentSaved, currentBlockingOff, persistenceActions };
}
