import { act } from 'react';
import { createRoot, type Root as ReactRoot } from 'react-dom/client';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import { seams } from '../../app/seams';
import { serviceConfig } from '../../service/config';
import type { ChromeState, ChromeTab } from '../tabs/types';
import { usePersistence, type PersistenceDeps, type PersistenceState } from './usePersistence';

globalThis.IS_REACT_ACT_ENVIRONMENT = true;

const page = (url: string, savedAt = 1) => ({ url, title: url, savedAt });
const web = (url: string): ChromeTab => ({ id: url, url, title: url, kind: 'web', status: 'ready' });
const start: ChromeTab = { id: 'start', url: '', title: 'New Tab', kind: 'start', status: 'ready' };
const serviceTab = web(`${serviceConfig.serviceOrigin}/me`);
const cloudSession = { tabs: [{ url: 'https://a.test/', title: 'A' }, { url: 'https://b.test/', title: 'B' }], groups: [], activeIndex: 1, savedAt: 3 };

let latest: PersistenceState;
function Probe(props: PersistenceDeps) {
  latest = usePersistence(props);
  return null;
}

let root: ReactRoot;
let cloud: { read: ReturnType<typeof vi.fn>; setUser: ReturnType<typeof vi.fn>; clear: ReturnType<typeof vi.fn>; writeSession: ReturnType<typeof vi.fn>; writeSaved: ReturnType<typeof vi.fn> };

async function render(document: unknown, tabs: ChromeTab[], options: { incognito?: boolean; seeded?: boolean } = {}) {
  cloud = {
    read: vi.fn(async () => {
      if (document instanceof Error) {
        throw document;
      }
      return document;
    }),
    setUser: vi.fn(),
    clear: vi.fn(async () => {}),
    writeSession: vi.fn(),
    writeSaved: vi.fn(),
  };
  const state: ChromeState = { tabs, groups: [], activeId: tabs[0]?.id ?? null };
  root = createRoot(window.document.createElement('div'));
  await act(async () =>
    root.render(
      <Probe
        incognito={options.incognito ?? false}
        seeded={options.seeded ?? false}
        state={state}
        recents={[]}
        replaceRecents={() => {}}
        restoreTabs={() => {}}
        cloud={cloud}
      />,
    ),
  );
  await act(async () => seams.loadCloudState.call('u1'));
  await act(async () => {});
}

const storedSaved = () => JSON.parse(localStorage.getItem('vessaro.store.saved') ?? '[]') as unknown;

beforeEach(() => {
  localStorage.clear();
  localStorage.setItem('vessaro.store.saved', JSON.stringify([page('https://local.test/')]));
  localStorage.setItem('vessaro.store.session', JSON.stringify({ tabs: [{ url: 'https://old.test/', title: 'Old' }], groups: [], activeIndex: 0, savedAt: 1 }));
});
afterEach(async () => {
  await act(async () => root.unmount());
});

describe("the cloud copy in a window", () => {
  it('offers the cloud session while only service tabs are open, and appends the unseen saved pages', async () => {
    await render({ session: cloudSession, saved: [page('https://cloud.test/'), page('https://local.test/', 9), page('javascript:alert(1)')] }, [start, serviceTab]);
    expect(cloud.setUser).toHaveBeenCalledWith('u1');
    expect(latest.offer?.tabs.map((t) => t.url)).toEqual(['https://a.test/', 'https://b.test/']);
    expect(latest.saved.map((p) => p.url)).toEqual(['https://local.test/', 'https://cloud.test/']);
    // Written with the next change, to the store and the cloud.
    expect(storedSaved()).toEqual([page('https://local.test/')]);
    await act(async () => latest.persistenceActions.toggleSaved(page('https://new.test/', 5)));
    const written = [page('https://new.test/', 5), page('https://local.test/'), page('https://cloud.test/')];
    expect(storedSaved()).toEqual(written);
    expect(cloud.writeSaved).toHaveBeenLastCalledWith(written);
    expect(latest.saved).toEqual(written);
  });

  it.each<[string, ChromeTab[], { incognito?: boolean; seeded?: boolean }]>([
    ['another web tab is open', [serviceTab, web('https://news.test/')], {}],
    ['a private window', [start], { incognito: true }],
    ['a torn-off tab\'s window', [serviceTab], { seeded: true }],
  ])('keeps the local offer when %s', async (_case, tabs, options) => {
    await render({ session: cloudSession, saved: [] }, tabs, options);
    expect(latest.offer?.tabs.map((t) => t.url) ?? null).toEqual(options.incognito || options.seeded ? null : ['https://old.test/']);
  });

  it.each<[string, unknown]>([
    ['a missing document', null],
    ['a failed read', new Error('offline')],
    ['a damaged document', { session: 'tabs', saved: { 0: page('https://x.test/') } }],
    ['a foreign session', { session: [cloudSession], saved: ['https://x.test/', 4, null] }],
  ])('changes nothing local for %s', async (_case, document) => {
    await render(document, [start]);
    expect(latest.offer?.tabs.map((t) => t.url)).toEqual(['https://old.test/']);
    expect(latest.saved).toEqual([page('https://local.test/')]);
    expect(storedSaved()).toEqual([page('https://local.test/')]);
  });

  it('empties the cloud copy through the reset\'s seam', async () => {
    await render(null, [start]);
    await seams.clearCloudCopy.callAndWait(1000);
    expect(cloud.clear).toHaveBeenCalledOnce();
  });
});
