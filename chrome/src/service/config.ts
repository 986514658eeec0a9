// The configuration of the Vessaro service the chrome works with: its web origin, the domain
// whose hosts are the service's, and whether loopback hosts count as the service's too (for
// development). The shell states it in every chrome web view; without the shell, a
// development build may name a service in VITE_VESSARO_DEV_SERVICE; otherwise the release
// configuration holds. A statement that does not hold together is ignored for the release
// configuration rather than trusted in part.

import { inShell } from '../shell/shell';
import { RELEASE_SHELL_CONFIG } from './config.generated';

export interface ShellConfig {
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

/** The shell's configuration when every member is there, of its type and consistent; else null. */
export function readShellConfig(line: unknown): ShellConfig | null {
  if (typeof line !== 'object' || line === null) {
    return null;
  }
  const { serviceOrigin, serviceDomain, trustLoopbackHosts } = line as Record<string, unknown>;
  if (typeof serviceOrigin !== 'string' || typeof serviceDomain !== 'string' || typeof trustLoopbackHosts !== 'boolean') {
    return null;
  }
  const origin = exactOrigin(serviceOrigin);
  if (!origin || !HOST_NAME.test(serviceDomain) || !isTrustedServiceUrl(origin, { serviceDomain, trustLoopbackHosts })) {
    return null;
  }
  return Object.freeze({ serviceOrigin, serviceDomain, trustLoopbackHosts });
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
    return readShellConfig(line) ?? RELEASE_SHELL_CONFIG;
  }
  return (!inShell && devServiceConfig(devService)) || RELEASE_SHELL_CONFIG;
}

/** The configuration this page works with, read once when the chrome starts. */
export const serviceConfig: ShellConfig = resolveShellConfig({
  line: typeof window === 'undefined' ? undefined : window.__VESSARO_SHELL_CONFIG__,
  inShell: inShell(),
  devService: import.meta.env.VITE_VESSARO_DEV_SERVICE,
});
