import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';

import type { StoreKey } from '../../shell/store';
import type { ChromeState } from '../tabs/types';
import { Persistence, type LoadedLists } from './persistence';

class FakeStore {
  values = new Map<string, string>();
  writes: [string, string][] = [];
  failing = new Set<string>();

  read = (key: StoreKey) =>
    this.failing.has(key) ? Promise.reject(new Error('read failed')) : Promise.resolve(this.values.get(key) ?? null);

  write = (key: StoreKey, value: string) => {
    this.writes.push([key, value]);
    this.values.set(key, value);
    return Promise.resolve();
  };
}

const stateWith = (...urls: string[]): ChromeState => ({
  tabs: urls.map((url, i) => ({ id: `t${i}`, title: `T${i}`, url, kind: 'web' as const, status: 'ready' as const })),
  groups: [],
  activeId: 't0',
});

const now = () => Date.now();

async function loaded(store: FakeStore, incognito = false): Promise<[Persistence, LoadedLists]> {
  const persistence = new Persistence({ store, now, incognito, log: () => {} });
  let lists: LoadedLists | null = null;
  await persistence.load((taken) => {
    lists = taken;
  });
  return [persistence, lists as unknown as LoadedLists];
}

describe('Persistence', () => {
  beforeEach(() => {
    vi.useFakeTimers();
    vi.setSystemTime(1000);
  });
  afterEach(() => vi.useRealTimers());

  it('loads each key on its own: a failing or damaged one counts as missing', async () => {
    const store = new FakeStore();
    store.values.set('saved', '{broken');
    store.values.set('recents', '["https://r/"]');
    store.values.set('blocking-off', '["http://127.0.0.1:8000"]');
    store.failing.add('session');
    const [persistence, lists] = await loaded(store);
    expect(lists).toEqual({ saved: [], recents: ['https://r/'], blockingOff: ['http://127.0.0.1:8000'], session: null });
    expect(persistence.loaded).toBe(true);
  });

  it('applies nothing when the window went away before the reads completed', async () => {
    const persistence = new Persistence({ store: new FakeStore(), incognito: false });
    const apply = vi.fn();
    await persistence.load(apply, () => false);
    expect(apply).not.toHaveBeenCalled();
    expect(persistence.loaded).toBe(false);
  });

  it('keeps a damaged value once as "<key>-unreadable" before the key is next written', async () => {
    const store = new FakeStore();
    store.values.set('saved', '[{"url":1}]');
    store.values.set('session', '');
    const [persistence] = await loaded(store);
    await persistence.saveSaved([]);
    await persistence.saveSaved([{ url: 'https://a/', title: 'A', savedAt: 1 }]);
    persistence.sessionChanged(stateWith('https://s/'));
    await vi.advanceTimersByTimeAsync(400);
    expect(store.writes.map(([key]) => key)).toEqual(['saved-unreadable', 'saved', 'saved', 'session']);
    expect(store.values.get('saved-unreadable')).toBe('[{"url":1}]');
  });

  it('writes the session 400 ms after the last change, once, and skips a repeat of the last write', async () => {
    const store = new FakeStore();
    const [persistence] = await loaded(store);
    persistence.sessionChanged(stateWith('https://a/'));
    await vi.advanceTimersByTimeAsync(300);
    persistence.sessionChanged(stateWith('https://a/', 'https://b/'));
    await vi.advanceTimersByTimeAsync(399);
    expect(store.writes).toEqual([]);
    await vi.advanceTimersByTimeAsync(1);
    expect(store.writes).toHaveLength(1);
    expect(JSON.parse(store.values.get('session') ?? '')).toMatchObject({ tabs: [{ url: 'https://a/' }, { url: 'https://b/' }], savedAt: 1300 });
    vi.setSystemTime(5000);
    persistence.sessionChanged(stateWith('https://a/', 'https://b/'));
    await vi.advanceTimersByTimeAsync(400);
    expect(store.writes).toHaveLength(1);
  });

  it.each([
    ['before the load', { load: false, incognito: false, clear: false }],
    ['in a private window', { load: true, incognito: true, clear: false }],
    ['after a reset', { load: true, incognito: false, clear: true }],
    ['once marked clearing', { load: true, incognito: false, clear: 'mark' }],
  ])('writes no session or recents %s', async (_case, { load, incognito, clear }) => {
    const store = new FakeStore();
    const persistence = new Persistence({ store, now, incognito, log: () => {} });
    if (load) {
      await persistence.load(() => {});
    }
    if (clear === 'mark') {
      persistence.markClearing();
    } else if (clear) {
      await persistence.reset();
      store.writes = [];
    }
    persistence.sessionChanged(stateWith('https://a/'));
    persistence.recentsChanged(['https://a/']);
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.writes).toEqual([]);
  });

  it('drops pending saves when marked clearing, and writes nothing itself', async () => {
    const store = new FakeStore();
    const [persistence] = await loaded(store);
    persistence.sessionChanged(stateWith('https://a/'));
    persistence.recentsChanged(['https://a/']);
    persistence.markClearing();
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.writes).toEqual([]);
    expect(persistence.clearing).toBe(true);
  });

  it('drops a pending save when a reset comes first', async () => {
    const store = new FakeStore();
    const [persistence] = await loaded(store);
    persistence.sessionChanged(stateWith('https://a/'));
    persistence.recentsChanged(['https://a/']);
    await persistence.reset();
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.values.get('session')).toBe('');
    expect(store.values.get('recents')).toBe('[]');
    expect(store.writes.map(([key]) => key).sort()).toEqual(
      ['blocking-off', 'blocking-off-unreadable', 'recents', 'recents-unreadable', 'saved', 'saved-unreadable', 'session', 'session-unreadable'],
    );
  });

  it('saves the session at once when the last tab closes, not for a window of start tabs', async () => {
    const store = new FakeStore();
    const [persistence] = await loaded(store);
    persistence.sessionChanged(stateWith('https://a/'));
    await persistence.saveSessionNow(stateWith('https://a/', 'https://b/'));
    expect(store.writes).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1000);
    expect(store.writes).toHaveLength(1);
    await persistence.saveSessionNow({ tabs: [{ id: 's', title: '', url: '', kind: 'start', status: 'idle' }], groups: [], activeId: 's' });
    expect(store.writes).toHaveLength(1);
  });

  it('writes the first 25 recents 400 ms after their last change', async () => {
    const store = new FakeStore();
    const [persistence] = await loaded(store);
    const list = Array.from({ length: 30 }, (_, i) => `https://r${i}/`);
    persistence.recentsChanged(list.slice(1));
    await vi.advanceTimersByTimeAsync(200);
    persistence.recentsChanged(list);
    await vi.advanceTimersByTimeAsync(400);
    expect(store.writes).toEqual([['recents', JSON.stringify(list.slice(0, 25))]]);
  });

  it('sends the debounced session to the cloud, never the last-tab save', async () => {
    const store = new FakeStore();
    const cloud = { writeSession: vi.fn(), writeSaved: vi.fn() };
    const persistence = new Persistence({ store, cloud, now, incognito: false, log: () => {} });
    await persistence.load(() => {});
    await persistence.saveSessionNow(stateWith('https://closing/'));
    persistence.sessionChanged(stateWith('https://a/'));
    await vi.advanceTimersByTimeAsync(400);
    expect(cloud.writeSession.mock.calls.map(([session]) => session.tabs.map((t: { url: string }) => t.url))).toEqual([['https://a/']]);
    expect(cloud.writeSaved).not.toHaveBeenCalled();
  });

  it('applies saved-list changes to what the store holds now, so two windows keep each other\'s pages', async () => {
    const store = new FakeStore();
    const cloudA = { writeSession: vi.fn(), writeSaved: vi.fn() };
    const a = new Persistence({ store, cloud: cloudA, now, incognito: false, log: () => {} });
    const b = new Persistence({ store, now, incognito: false, log: () => {} });
    await Promise.all([a.load(() => {}), b.load(() => {})]);
    const page = (url: string) => ({ url, title: url, savedAt: 1 });

    await a.changeSaved({ add: page('https://a/') });
    await b.changeSaved({ add: page('https://b/') });
    // Changes of one window in quick succession each see the one before.
    const last = a.changeSaved({ add: page('https://c/') });
    a.changeSaved({ remove: 'https://b/' });
    await last;
    expect(await a.changeSaved({ add: page('https://a/') })).toEqual([page('https://a/'), page('https://c/')]);
    expect(JSON.parse(store.values.get('saved') ?? '')).toEqual([page('https://a/'), page('https://c/')]);
    expect(cloudA.writeSaved).toHaveBeenLastCalledWith([page('https://a/'), page('https://c/')]);
  });

  it('writes the pages merged in from the cloud with the next change, after the local ones', async () => {
    const store = new FakeStore();
    store.values.set('saved', JSON.stringify([{ url: 'https://l/', title: 'L', savedAt: 1 }]));
    const [persistence] = await loaded(store);
    persistence.addCloudSaved([{ url: 'https://c/', title: 'C', savedAt: 2 }]);
    const list = await persistence.changeSaved({ add: { url: 'https://n/', title: 'N', savedAt: 3 } });
    expect(list.map((p) => p.url)).toEqual(['https://n/', 'https://l/', 'https://c/']);
    // Written once; the next change starts from the store alone.
    expect((await persistence.changeSaved({ remove: 'https://n/' })).map((p) => p.url)).toEqual(['https://l/', 'https://c/']);
  });
});
