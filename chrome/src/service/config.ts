// The configuration of the Vessaro service the chrome works with: its web origin, the domain
// whose hosts are the service's, whether loopback hosts count as the service's too (for
// development), and the account service with its Google sign-in. The shell states it in every
// chrome web view; without the shell, a development build may name a service in
// VITE_VESSARO_DEV_SERVICE; otherwise the release configuration holds. A statement that does
// not hold together is ignored for the release configuration rather than trusted in part: a
// malformed service part gives the whole release configuration, malformed account members give
// the release account members (where the account service is unavailable).

import { inShell } from '../shell/shell';
import { RELEASE_SHELL_CONFIG } from './config.generated';

/** The account service's web configuration (its project's). */
export interface AccountServiceConfig {
  readonly apiKey: string;
  readonly authDomain: string;
  readonly projectId: string;
  readonly storageBucket: string;
  readonly messagingSenderId: string;
  readonly appId: string;
}

export interface AccountConfig {
  readonly account: AccountServiceConfig;
  /** The OAuth client of the installed application; empty when Google sign-in is not set up. */
  readonly googleClientId: string;
  readonly googleAuthEndpoint: string;
  readonly googleTokenEndpoint: string;
  /** The origin of the account service's local emulators; empty for the real service. */
  readonly emulatorOrigin: string;
}

export interface ShellConfig extends AccountConfig {
  /** The service's web origin: searches, predictions and the personal pages. */
  readonly serviceOrigin: string;
  /** A host is the service's when it is this domain or ends with "." and this domain. */
  readonly serviceDomain: string;
  /** Whether the loopback host names also count as the service's. */
  readonly trustLoopbackHosts: boolean;
}

declare global {
  interface Window {
    /** The shell defines it in every chrome web view, before the chrome's scripts run. */
    readonly __VESSARO_SHELL_CONFIG__?: unknown;
  }
}

export interface ConfigSources {
  /** The shell's configuration, undefined when the page has none. */
  line: unknown;
  inShell: boolean;
  /** The development service's origin from the build, if any. */
  devService: unknown;
}

const HOST_NAME = /^(?=.{1,253}$)[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?(?:\.[a-z0-9](?:[a-z0-9-]{0,61}[a-z0-9])?)*$/;

/** The http(s) origin `text` names exactly, or null. */
function exactOrigin(text: string): URL | null {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  return (url.protocol === 'https:' || url.protocol === 'http:') && url.origin === text ? url : null;
}

function isServiceHost(host: string, domain: string): boolean {
  return domain !== '' && (host === domain || (host.length > domain.length + 1 && host.endsWith(`.${domain}`)));
}

/**
 * The trusted-host rule, the same as the shell's (src/tabs/host_rules.cpp) and its pages'
 * (page-scripts/trusted-host.js), held to the same cases (tests/data/trusted_hosts.json): an
 * `https:` URL on the default port whose host is the service's domain or a subdomain of it;
 * when loopback hosts are trusted, also an `http:` or `https:` URL on any port whose host is
 * exactly "localhost" or "127.0.0.1".
 */
export function isTrustedServiceUrl(url: URL, config: Pick<ShellConfig, 'serviceDomain' | 'trustLoopbackHosts'>): boolean {
  const host = url.hostname;
  if (host === '') {
    return false;
  }
  if (config.trustLoopbackHosts && (url.protocol === 'http:' || url.protocol === 'https:') && (host === 'localhost' || host === '127.0.0.1')) {
    return true;
  }
  // A URL's port is empty on the scheme's default port.
  return url.protocol === 'https:' && url.port === '' && isServiceHost(host, config.serviceDomain);
}

/** Whether `text` is a URL that passes the trusted-host rule; a text that is no URL does not. */
export function isTrustedServiceText(text: string, config: Pick<ShellConfig, 'serviceDomain' | 'trustLoopbackHosts'>): boolean {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return false;
  }
  return isTrustedServiceUrl(url, config);
}

const ACCOUNT_KEYS = ['apiKey', 'authDomain', 'projectId', 'storageBucket', 'messagingSenderId', 'appId'] as const;

const RELEASE_ACCOUNT: AccountConfig = Object.freeze({
  account: Object.freeze({ ...RELEASE_SHELL_CONFIG.account }),
  googleClientId: RELEASE_SHELL_CONFIG.googleClientId,
  googleAuthEndpoint: RELEASE_SHELL_CONFIG.googleAuthEndpoint,
  googleTokenEndpoint: RELEASE_SHELL_CONFIG.googleTokenEndpoint,
  emulatorOrigin: RELEASE_SHELL_CONFIG.emulatorOrigin,
});

const RELEASE: ShellConfig = Object.freeze({
  serviceOrigin: RELEASE_SHELL_CONFIG.serviceOrigin,
  serviceDomain: RELEASE_SHELL_CONFIG.serviceDomain,
  trustLoopbackHosts: RELEASE_SHELL_CONFIG.trustLoopbackHosts,
  ...RELEASE_ACCOUNT,
});

const LOOPBACK_HOST = /^(?:localhost|127\.\d{1,3}\.\d{1,3}\.\d{1,3})$/;

/** An endpoint or origin the chrome may reach: https, or plain http on loopback in development. */
function reachable(url: URL, trustLoopbackHosts: boolean): boolean {
  if (url.username !== '' || url.password !== '' || url.hostname === '') {
    return false;
  }
  return url.protocol === 'https:' || (url.protocol === 'http:' && trustLoopbackHosts && LOOPBACK_HOST.test(url.hostname));
}

function endpoint(value: unknown, trustLoopbackHosts: boolean): string | null {
  if (typeof value !== 'string') {
    return null;
  }
  let url: URL;
  try {
    url = new URL(value);
  } catch {
    return null;
  }
  return reachable(url, trustLoopbackHosts) && url.search === '' && url.hash === '' ? value : null;
}

/** The account members of a line when every one is there, of its type and reachable; else null. */
function readAccountMembers(fields: Record<string, unknown>, trustLoopbackHosts: boolean): AccountConfig | null {
  const { account, googleClientId, googleAuthEndpoint, googleTokenEndpoint, emulatorOrigin } = fields;
  if (typeof account !== 'object' || account === null || typeof googleClientId !== 'string' || typeof emulatorOrigin !== 'string') {
    return null;
  }
  const members = account as Record<string, unknown>;
  if (!ACCOUNT_KEYS.every((key) => typeof members[key] === 'string')) {
    return null;
  }
  const authEndpoint = endpoint(googleAuthEndpoint, trustLoopbackHosts);
  const tokenEndpoint = endpoint(googleTokenEndpoint, trustLoopbackHosts);
  const emulator = emulatorOrigin === '' ? null : exactOrigin(emulatorOrigin);
  if (authEndpoint === null || tokenEndpoint === null || (emulatorOrigin !== '' && (!emulator || !reachable(emulator, trustLoopbackHosts)))) {
    return null;
  }
  const copy = Object.fromEntries(ACCOUNT_KEYS.map((key) => [key, members[key] as string])) as unknown as AccountServiceConfig;
  return {
    account: Object.freeze(copy),
    googleClientId,
    googleAuthEndpoint: authEndpoint,
    googleTokenEndpoint: tokenEndpoint,
    emulatorOrigin,
  };
}

/**
 * The shell's configuration when its service members are there, of their type and consistent;
 * else null. Account members that are not all well-formed give the release ones.
 */
export function readShellConfig(line: unknown): ShellConfig | null {
  if (typeof line !== 'object' || line === null) {
    return null;
  }
  const fields = line as Record<string, unknown>;
  const { serviceOrigin, serviceDomain, trustLoopbackHosts } = fields;
  if (typeof serviceOrigin !== 'string' || typeof serviceDomain !== 'string' || typeof trustLoopbackHosts !== 'boolean') {
    return null;
  }
  const origin = exactOrigin(serviceOrigin);
  if (!origin || !HOST_NAME.test(serviceDomain) || !isTrustedServiceUrl(origin, { serviceDomain, trustLoopbackHosts })) {
    return null;
  }
  const account = readAccountMembers(fields, trustLoopbackHosts) ?? RELEASE_ACCOUNT;
  return Object.freeze({ serviceOrigin, serviceDomain, trustLoopbackHosts, ...account });
}

/** Whether the account service can be used: its API key and project id are set. */
export function accountServiceAvailable(config: AccountConfig): boolean {
  return config.account.apiKey !== '' && config.account.projectId !== '';
}

/** Whether Google sign-in can run in the shell: the account service and an OAuth client. */
export function googleSignInAvailable(config: AccountConfig): boolean {
  return accountServiceAvailable(config) && config.googleClientId !== '';
}

/** The custom URL scheme of the Google redirect: the client id's labels in reverse order. */
export function googleRedirectScheme(clientId: string): string {
  return clientId.split('.').reverse().join('.');
}

/**
 * The development service at `origin` (a trailing "/" allowed), trusting loopback hosts, when
 * the trusted-host rule trusts it (a loopback host, or https on the default port); else null.
 */
export function devServiceConfig(origin: unknown): ShellConfig | null {
  if (typeof origin !== 'string') {
    return null;
  }
  const url = exactOrigin(origin.trim().replace(/\/$/, ''));
  return url ? readShellConfig({ serviceOrigin: url.origin, serviceDomain: url.hostname, trustLoopbackHosts: true }) : null;
}

export function resolveShellConfig({ line, inShell, devService }: ConfigSources): ShellConfig {
  if (line !== undefined) {
    return readShellConfig(line) ?? RELEASE;
  }
  return (!inShell && devServiceConfig(devService)) || RELEASE;
}

/** The configuration this page works with, read once when the chrome starts. */
export const serviceConfig: ShellConfig = resolveShellConfig({
  line: typeof window === 'undefined' ? undefined : window.__VESSARO_SHELL_CONFIG__,
  inShell: inShell(),
  devService: import.meta.env.VITE_VESSARO_DEV_SERVICE,
});
