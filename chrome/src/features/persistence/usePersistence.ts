// The window's persisted lists as React state: the saved pages, the origins without tracker
// blocking and the restore offer, loaded once at the window's start and written back as they
// change; the session and the recents are written as the tabs and the recents change.

import { useCallback, useEffect, useMemo, useRef, useState } from 'react';

import { seams } from '../../app/seams';
import { invokeLogged } from '../../shell/shell';
import type { ChromeState } from '../tabs/types';
import { Persistence } from './persistence';
import { removeSaved, toggleSaved } from './savedPages';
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
}

function useLatest<T>(value: T): { current: T } {
  const ref = useRef(value);
  ref.current = value;
  return ref;
}

export function usePersistence({ incognito, seeded, state, recents, replaceRecents, restoreTabs }: PersistenceDeps): PersistenceState {
  const persistence = useMemo(() => new Persistence({ incognito }), [incognito]);
  const [saved, setSaved] = useState<SavedPage[]>([]);
  const [blockingOff, setBlockingOffList] = useState<string[]>([]);
  const [offer, setOffer] = useState<SessionSnapshot | null>(null);
  const savedRef = useLatest(saved);
  const blockingRef = useLatest(blockingOff);
  const offerRef = useLatest(offer);

  useEffect(() => {
    let alive = true;
    void persistence.load(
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

  useEffect(() => persistence.sessionChanged(state), [persistence, state]);
  useEffect(() => persistence.recentsChanged(recents), [persistence, recents]);
  useEffect(
    () => seams.saveSessionBeforeWindowCloses.register((closing) => persistence.saveSessionNow(closing)),
    [persistence],
  );

  const persistenceActions = useMemo<PersistenceActions>(() => {
    const writeSaved = (list: SavedPage[]) => {
      savedRef.current = list;
      setSaved(list);
      void persistence.saveSaved(list);
    };
    return {
      toggleSaved: (page) => writeSaved(toggleSaved(savedRef.current, page)),
      removeSaved: (url) => writeSaved(removeSaved(savedRef.current, url)),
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
      markClearing: () => persistence.markClearing(),
      reset: () => persistence.reset(),
      forgetLists: () => {
        savedRef.current = [];
        setSaved([]);
        offerRef.current = null;
        setOffer(null);
      },
    };
  }, [persistence, restoreTabs, savedRef, blockingRef, offerRef]);

  const currentSaved = useCallback(() => savedRef.current, [savedRef]);
  const currentBlockingOff = useCallback(() => blockingRef.current, [blockingRef]);
  return { saved, blockingOff, offer, currentSaved, currentBlockingOff, persistenceActions };
}
