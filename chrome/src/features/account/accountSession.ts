// The window's side of the account: the current session token, its hand-off to the service's
// tabs, the chrome's own sign-in with it, and the one load of the cloud state per window.

import type { AccountClient } from '../../service/account';
import { isTrustedServiceText, type ShellConfig } from '../../service/config';
import type { BrowserIdentity } from '../../shell/records';
import type { ChromeTab } from '../tabs/types';

/** A session token longer than this is not one the service issued, and is not taken. */
export const MAX_SESSION_TOKEN = 8192;

export interface AccountSessionDeps {
  client: Pick<AccountClient, 'signInWithCustomToken' | 'currentUser' | 'createHandoffToken'>;
  config: Pick<ShellConfig, 'serviceOrigin' | 'serviceDomain' | 'trustLoopbackHosts'>;
  /** The window's tabs as they are now. */
  tabs: () => readonly ChromeTab[];
  /** Sends "set_tab_session"; its failures are ignored. */
  setTabSession: (id: string, token: string) => void;
  /** Opens a web tab at an address. */
  openTab: (url: string) => void;
  /** Loads the cloud state for a user; called at most once per window until `forget`. */
  loadCloudState: (uid: string) => void;
}

export class AccountSession {
  private token: string | null = null;
  private cloudLoaded = false;

  constructor(private readonly deps: AccountSessionDeps) {}

  get sessionToken(): string | null {
    return this.token;
  }

  private isServiceTab(tab: ChromeTab): boolean {
    return tab.kind === 'web' && isTrustedServiceText(tab.url, this.deps.config);
  }

  private serviceTabs(): ChromeTab[] {
    return this.deps.tabs().filter((tab) => this.isServiceTab(tab));
  }

  /** Takes a new token and hands it to every service tab. */
  private takeToken(token: string): void {
    this.token = token;
    for (const tab of this.serviceTabs()) {
      this.deps.setTabSession(tab.id, token);
    }
  }

  /**
   * A service page reported an identity. A new session token of a signed-in identity is
   * handed to the service's tabs and signs the chrome in (unless someone is signed in already);
   * the user's cloud state is then loaded, once per window. Resolves when that is done.
   */
  async takeIdentity(identity: BrowserIdentity): Promise<void> {
    const token = identity.sessionToken;
    if (!identity.signedIn || token === undefined || token === '' || token.length > MAX_SESSION_TOKEN || token === this.token) {
      return;
    }
    this.takeToken(token);
    let uid: string | null = null;
    try {
      uid = (await this.deps.client.currentUser())?.uid ?? (await this.deps.client.signInWithCustomToken(token));
    } catch {
      uid = null;
    }
    this.loadCloudOnce(uid);
  }

  private loadCloudOnce(uid: string | null): void {
    if (uid !== null && uid !== '' && !this.cloudLoaded) {
      this.cloudLoaded = true;
      this.deps.loadCloudState(uid);
    }
  }

  /** A tab reported it is ready: a service tab is handed the token, when there is one. */
  tabReady(tabId: string): void {
    const tab = this.deps.tabs().find((candidate) => candidate.id === tabId);
    if (this.token !== null && tab && this.isServiceTab(tab)) {
      this.deps.setTabSession(tab.id, this.token);
    }
  }

  /**
   * The sign-in card signed the chrome in as `uid`: its cloud state is loaded (once per window;
   * the service's pages then report the hand-off token the chrome already holds, which loads
   * nothing), a hand-off token, when the service gives one, signs the service's tabs in; with
   * no service tab open, the user's page opens.
   */
  async completeSignIn(uid: string): Promise<void> {
    this.loadCloudOnce(uid);
    let token: string | null = null;
    try {
      token = await this.deps.client.createHandoffToken();
    } catch {
      token = null;
    }
    if (token !== null) {
      this.takeToken(token);
    }
    if (this.serviceTabs().length === 0) {
      this.deps.openTab(`${this.deps.config.serviceOrigin}/me`);
    }
  }

  /** The reset: no token, and the cloud state may be loaded again. */
  forget(): void {
    this.token = null;
    this.cloudLoaded = false;
  }
}
