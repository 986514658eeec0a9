import { describe, expect, it, vi } from 'vitest';

import type { BrowserIdentity } from '../../shell/records';
import { startTab, webTab } from '../tabs/factories';
import type { ChromeTab } from '../tabs/types';
import { AccountSession } from './accountSession';

const signedIn = (sessionToken?: string): BrowserIdentity => ({
  signedIn: true,
  name: 'Ada',
  avatarUrl: null,
  mood: null,
  mode: null,
  ...(sessionToken === undefined ? {} : { sessionToken }),
});

const tab = (id: string, url: string): ChromeTab => ({ ...webTab(url), id });

function session({ tabs = [] as ChromeTab[], trustLoopbackHosts = false, user = null as string | null, handoff = 'handoff' as string | null } = {}) {
  const sent: [string, string][] = [];
  const client = {
    currentUser: vi.fn(async () => (user === null ? null : { uid: user, email: null, displayName: null })),
    signInWithCustomToken: vi.fn(async (token: string) => `uid-for-${token}`),
    createHandoffToken: vi.fn(async () => handoff),
  };
  const deps = {
    client,
    config: { serviceOrigin: 'https://vessaro.com', serviceDomain: 'vessaro.com', trustLoopbackHosts },
    tabs: () => tabs,
    setTabSession: (id: string, token: string) => sent.push([id, token]),
    openTab: vi.fn(),
    loadCloudState: vi.fn(),
  };
  return { account: new AccountSession(deps), sent, client, deps };
}

const serviceTabs = [
  tab('home', 'https://vessaro.com/me'),
  tab('sub', 'https://notes.vessaro.com/'),
  tab('other', 'https://vessaro.com.evil.test/'),
  tab('plain', 'http://vessaro.com/'),
  tab('local', 'http://localhost:8787/'),
  startTab('start'),
];

describe("the service's session token", () => {
  it('hands a new token to the service tabs, signs in with it and loads the cloud state once', async () => {
    const { account, sent, client, deps } = session({ tabs: serviceTabs });
    await account.takeIdentity(signedIn('s1'));
    expect(sent).toEqual([
      ['home', 's1'],
      ['sub', 's1'],
    ]);
    expect(client.signInWithCustomToken).toHaveBeenCalledWith('s1');
    expect(deps.loadCloudState.mock.calls).toEqual([['uid-for-s1']]);

    await account.takeIdentity(signedIn('s1'));
    expect(sent).toHaveLength(2);
    expect(client.signInWithCustomToken).toHaveBeenCalledOnce();

    await account.takeIdentity(signedIn('s2'));
    expect(sent.slice(2)).toEqual([
      ['home', 's2'],
      ['sub', 's2'],
    ]);
    expect(deps.loadCloudState).toHaveBeenCalledOnce();
    expect(account.sessionToken).toBe('s2');
  });

  it.each([
    ['signed out', { ...signedIn('s1'), signedIn: false }],
    ['without a token', signedIn()],
    ['with an empty token', signedIn('')],
    ['with a token longer than any the service issues', signedIn('t'.repeat(8193))],
  ])('takes nothing from an identity %s', async (_case, identity) => {
    const { account, sent, client } = session({ tabs: serviceTabs });
    await account.takeIdentity(identity);
    expect(sent).toEqual([]);
    expect(client.currentUser).not.toHaveBeenCalled();
    expect(account.sessionToken).toBeNull();
  });

  it("uses the signed-in user's id instead of signing in again", async () => {
    const { account, client, deps } = session({ user: 'u-present' });
    await account.takeIdentity(signedIn('s1'));
    expect(client.signInWithCustomToken).not.toHaveBeenCalled();
    expect(deps.loadCloudState).toHaveBeenCalledWith('u-present');
  });

  it('loads nothing when the custom-token sign-in fails, and tries again with the next token', async () => {
    const { account, client, deps } = session();
    client.signInWithCustomToken.mockRejectedValueOnce(Object.assign(new Error('bad token'), { code: 'auth/invalid-custom-token' }));
    await account.takeIdentity(signedIn('s1'));
    expect(deps.loadCloudState).not.toHaveBeenCalled();
    await account.takeIdentity(signedIn('s2'));
    expect(deps.loadCloudState).toHaveBeenCalledWith('uid-for-s2');
  });

  it('loads the cloud state again after the window forgot it', async () => {
    const { account, deps } = session();
    await account.takeIdentity(signedIn('s1'));
    account.forget();
    expect(account.sessionToken).toBeNull();
    await account.takeIdentity(signedIn('s1'));
    expect(deps.loadCloudState).toHaveBeenCalledTimes(2);
  });

  it.each([
    ['the service domain', 'home', false, true],
    ['a subdomain', 'sub', false, true],
    ['another host', 'other', true, false],
    ['plain http on the domain', 'plain', true, false],
    ['localhost without the switch', 'local', false, false],
    ['localhost with the switch', 'local', true, true],
    ['a start tab', 'start', true, false],
  ])('a ready tab on %s is handed the token: %s', async (_case, id, trustLoopbackHosts, handed) => {
    const { account, sent } = session({ tabs: serviceTabs, trustLoopbackHosts });
    account.tabReady(id);
    expect(sent).toEqual([]);
    await account.takeIdentity(signedIn('s1'));
    sent.length = 0;
    account.tabReady(id);
    expect(sent).toEqual(handed ? [[id, 's1']] : []);
  });
});

describe('completing a sign-in from the card', () => {
  it('provisions the hand-off token to an open service tab and opens no tab', async () => {
    const { account, sent, deps } = session({ tabs: serviceTabs });
    await account.completeSignIn('ada');
    expect(sent).toEqual([
      ['home', 'handoff'],
      ['sub', 'handoff'],
    ]);
    expect(account.sessionToken).toBe('handoff');
    expect(deps.openTab).not.toHaveBeenCalled();
  });

  it.each([
    ['a hand-off token', 'handoff'],
    ['no hand-off token', null],
  ])("opens the user's page with no service tab open, with %s", async (_case, handoff) => {
    const { account, deps } = session({ tabs: [tab('other', 'https://example.test/')], handoff });
    await account.completeSignIn('ada');
    expect(deps.openTab).toHaveBeenCalledWith('https://vessaro.com/me');
    expect(account.sessionToken).toBe(handoff);
  });

  it("loads the user's cloud state once, and not again when a page reports the hand-off token", async () => {
    const { account, deps } = session({ tabs: serviceTabs, user: 'ada' });
    await account.completeSignIn('ada');
    expect(deps.loadCloudState.mock.calls).toEqual([['ada']]);
    await account.takeIdentity(signedIn('handoff'));
    await account.takeIdentity(signedIn('s2'));
    expect(deps.loadCloudState).toHaveBeenCalledOnce();
    account.forget();
    await account.completeSignIn('ada');
    expect(deps.loadCloudState).toHaveBeenCalledTimes(2);
  });

  it('opens the page when the hand-off call fails', async () => {
    const { account, client, deps, sent } = session({ tabs: [] });
    client.createHandoffToken.mockRejectedValueOnce(new Error('deadline-exceeded'));
    await account.completeSignIn('ada');
    expect(sent).toEqual([]);
    expect(deps.openTab).toHaveBeenCalledOnce();
  });
});
