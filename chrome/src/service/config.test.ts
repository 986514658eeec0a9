import { afterEach, describe, expect, it, vi } from 'vitest';

import {
  googleRedirectScheme,
  googleSignInAvailable,
  accountServiceAvailable,
  isTrustedServiceText,
  isTrustedServiceUrl,
  resolveShellConfig,
  type ConfigSources,
} from './config';
import trustedHosts from '../../../tests/data/trusted_hosts.json';
import { RELEASE_SHELL_CONFIG } from './config.generated';

const staging = { serviceOrigin: 'https://staging.vessaro.test', serviceDomain: 'vessaro.test', trustLoopbackHosts: false };
const release = { ...RELEASE_SHELL_CONFIG };
// A line without account members (or with malformed ones) gets the release account members.
const releaseAccount = {
  account: RELEASE_SHELL_CONFIG.account,
  googleClientId: RELEASE_SHELL_CONFIG.googleClientId,
  googleAuthEndpoint: RELEASE_SHELL_CONFIG.googleAuthEndpoint,
  googleTokenEndpoint: RELEASE_SHELL_CONFIG.googleTokenEndpoint,
  emulatorOrigin: RELEASE_SHELL_CONFIG.emulatorOrigin,
};
const withReleaseAccount = (service: object) => ({ ...service, ...releaseAccount });
const sources = (fields: Partial<ConfigSources>): ConfigSources => ({
  line: undefined,
  inShell: true,
  devService: undefined,
  ...fields,
});

describe('the service configuration', () => {
  it.each([
    ["the shell's line", { line: staging }, staging],
    ["the shell's line over the development service", { line: staging, inShell: false, devService: 'http://localhost:8787' }, staging],
    [
      'a line whose origin is the domain itself',
      { line: { ...staging, serviceOrigin: 'https://vessaro.test' } },
      { ...staging, serviceOrigin: 'https://vessaro.test' },
    ],
    ['release for an origin on plain http', { line: { ...staging, serviceOrigin: 'http://staging.vessaro.test' } }, release],
    ['release for an origin on another port', { line: { ...staging, serviceOrigin: 'https://vessaro.test:8080' } }, release],
    [
      'release for plain http on the domain even when loopback hosts are trusted',
      { line: { ...staging, serviceOrigin: 'http://vessaro.test', trustLoopbackHosts: true } },
      release,
    ],
    ['release for a line that is not an object', { line: 'https://evil.example' }, release],
    ['release for a null line', { line: null }, release],
    ['release for a line without a member', { line: { serviceOrigin: staging.serviceOrigin, serviceDomain: 'vessaro.test' } }, release],
    ['release for a line with a mistyped member', { line: { ...staging, trustLoopbackHosts: 'yes' } }, release],
    ['release for an origin with a path', { line: { ...staging, serviceOrigin: 'https://staging.vessaro.test/app' } }, release],
    ['release for an origin that is not http(s)', { line: { ...staging, serviceOrigin: 'file:///tmp' } }, release],
    ['release for an origin outside the domain', { line: { ...staging, serviceOrigin: 'https://vessaro.test.evil.example' } }, release],
    [
      'a loopback origin when the line trusts loopback hosts (the development service)',
      { line: { ...staging, serviceOrigin: 'http://127.0.0.1:8787', trustLoopbackHosts: true } },
      { ...staging, serviceOrigin: 'http://127.0.0.1:8787', trustLoopbackHosts: true },
    ],
    ['release for a loopback origin the line does not trust', { line: { ...staging, serviceOrigin: 'http://127.0.0.1:8787' } }, release],
    [
      'release for another loopback address even when loopback hosts are trusted',
      { line: { ...staging, serviceOrigin: 'http://127.0.0.2:8787', trustLoopbackHosts: true } },
      release,
    ],
    ['release for a domain that is no host name', { line: { ...staging, serviceDomain: 'vessaro.test/' } }, release],
    ['release for an empty domain', { line: { ...staging, serviceDomain: '' } }, release],
    [
      'release for a malformed line even with a development service',
      { line: {}, inShell: false, devService: 'http://localhost:8787' },
      release,
    ],
    [
      'the development service without the shell, trusting loopback hosts',
      { inShell: false, devService: 'http://localhost:8787' },
      { serviceOrigin: 'http://localhost:8787', serviceDomain: 'localhost', trustLoopbackHosts: true },
    ],
    [
      'the development service named with a trailing slash',
      { inShell: false, devService: 'http://127.0.0.1:8787/' },
      { serviceOrigin: 'http://127.0.0.1:8787', serviceDomain: '127.0.0.1', trustLoopbackHosts: true },
    ],
    [
      'a development service over https',
      { inShell: false, devService: 'https://dev.vessaro.test' },
      { serviceOrigin: 'https://dev.vessaro.test', serviceDomain: 'dev.vessaro.test', trustLoopbackHosts: true },
    ],
    ['release for a development service on plain http off loopback', { inShell: false, devService: 'http://dev.vessaro.test:8787' }, release],
    ['release for a development service on another loopback address', { inShell: false, devService: 'http://127.0.0.2:8787' }, release],
    ['release for a development service with a path', { inShell: false, devService: 'http://localhost:8787/api' }, release],
    ['release for a development service that is no URL', { inShell: false, devService: 'localhost:8787' }, release],
    ['release for an empty development service', { inShell: false, devService: '' }, release],
    ['release without a line or a development service', { inShell: false }, release],
    ['release in the shell without a line', { devService: 'http://localhost:8787' }, release],
  ] as [string, Partial<ConfigSources>, object][])('%s', (_case, fields, expected) => {
    expect(resolveShellConfig(sources(fields))).toEqual(withReleaseAccount(expected));
  });

  it('keeps a copy of the line that cannot be changed', () => {
    const line = { ...staging };
    const config = resolveShellConfig(sources({ line }));
    line.serviceOrigin = 'https://evil.example';
    expect(config.serviceOrigin).toBe(staging.serviceOrigin);
    expect(Object.isFrozen(config)).toBe(true);
  });
});

describe("the account members of the shell's line", () => {
  const dev = { ...staging, serviceOrigin: 'http://127.0.0.1:8787', trustLoopbackHosts: true };
  const devAccount = {
    account: {
      apiKey: 'demo-vessaro-local-stand-in-key-0000000',
      authDomain: '127.0.0.1',
      projectId: 'demo-vessaro',
      storageBucket: 'demo-vessaro.appspot.com',
      messagingSenderId: '000000000000',
      appId: '1:000000000000:web:0000000000000000',
    },
    googleClientId: '000000000000-vessaro-dev.apps.googleusercontent.com',
    googleAuthEndpoint: 'http://127.0.0.2:8787/o/oauth2/v2/auth',
    googleTokenEndpoint: 'http://127.0.0.2:8787/token',
    emulatorOrigin: 'http://127.0.0.1:8787',
  };
  const released = { ...dev, ...releaseAccount };
  it.each([
    ['the development members', { ...dev, ...devAccount }, { ...dev, ...devAccount }],
    [
      'https endpoints and no emulator without loopback trust',
      { ...staging, ...devAccount, googleAuthEndpoint: 'https://a.example/auth', googleTokenEndpoint: 'https://a.example/token', emulatorOrigin: '' },
      { ...staging, ...devAccount, googleAuthEndpoint: 'https://a.example/auth', googleTokenEndpoint: 'https://a.example/token', emulatorOrigin: '' },
    ],
    ['release members for plain-http endpoints without loopback trust', { ...staging, ...devAccount, emulatorOrigin: '' }, withReleaseAccount(staging)],
    ['release members for a missing account member', { ...dev, ...devAccount, account: { ...devAccount.account, appId: undefined } }, released],
    ['release members for a mistyped client id', { ...dev, ...devAccount, googleClientId: 7 }, released],
    ['release members for an account that is not an object', { ...dev, ...devAccount, account: 'key' }, released],
    ['release members for an endpoint that is no URL', { ...dev, ...devAccount, googleTokenEndpoint: 'token' }, released],
    ['release members for plain http off loopback', { ...dev, ...devAccount, googleTokenEndpoint: 'http://tokens.example/token' }, released],
    ['release members for an endpoint with user info', { ...dev, ...devAccount, googleAuthEndpoint: 'https://u:p@a.example/auth' }, released],
    ['release members for an emulator origin with a path', { ...dev, ...devAccount, emulatorOrigin: 'http://127.0.0.1:8787/x' }, released],
    ['release members for a file emulator origin', { ...dev, ...devAccount, emulatorOrigin: 'file:///tmp' }, released],
  ] as [string, object, object][])('%s', (_case, line, expected) => {
    const config = resolveShellConfig(sources({ line }));
    expect(config).toEqual(expected);
    expect(Object.isFrozen(config.account)).toBe(true);
  });

  it.each([
    ['release', releaseAccount, false, false],
    ['the development members', devAccount, true, true],
    ['no client id', { ...devAccount, googleClientId: '' }, true, false],
    ['no API key', { ...devAccount, account: { ...devAccount.account, apiKey: '' } }, false, false],
    ['no project id', { ...devAccount, account: { ...devAccount.account, projectId: '' } }, false, false],
  ])('availability with %s', (_case, members, account, google) => {
    expect([accountServiceAvailable(members), googleSignInAvailable(members)]).toEqual([account, google]);
  });

  it('reverses the client id into the redirect scheme', () => {
    expect(googleRedirectScheme(devAccount.googleClientId)).toBe('com.googleusercontent.apps.000000000000-vessaro-dev');
  });
});

describe('the configuration the chrome starts with', () => {
  afterEach(() => {
    delete (window as { __VESSARO_SHELL_CONFIG__?: unknown }).__VESSARO_SHELL_CONFIG__;
    vi.resetModules();
  });

  it("is the shell's line when the page has one", async () => {
    Object.defineProperty(window, '__VESSARO_SHELL_CONFIG__', { value: Object.freeze(staging), configurable: true });
    vi.resetModules();
    const { serviceConfig } = await import('./config');
    expect(serviceConfig).toEqual(withReleaseAccount(staging));
  });

  it('is the release configuration in a test run', async () => {
    vi.resetModules();
    const { serviceConfig } = await import('./config');
    expect(serviceConfig).toEqual(release);
  });
});

describe('the trusted-host rule', () => {
  // The shell's rule and its page scripts are held to the same table.
  const cases = trustedHosts.cases.map((c) => [c.url, c.shows, c.trusted, c.trustedInDevelopment] as const);

  it('has the shared table of cases', () => {
    expect(cases.length).toBeGreaterThanOrEqual(40);
  });

  it.each(cases)('%s (%s)', (url, _shows, trusted, trustedInDevelopment) => {
    const parsed = new URL(url);
    const serviceDomain = trustedHosts.serviceDomain;
    expect(isTrustedServiceUrl(parsed, { serviceDomain, trustLoopbackHosts: false })).toBe(trusted);
    expect(isTrustedServiceUrl(parsed, { serviceDomain, trustLoopbackHosts: true })).toBe(trustedInDevelopment);
  });

  it('trusts only loopback hosts without a service domain', () => {
    expect(isTrustedServiceUrl(new URL('https://anything/'), { serviceDomain: '', trustLoopbackHosts: true })).toBe(false);
    expect(isTrustedServiceUrl(new URL('https://x.y/'), { serviceDomain: '', trustLoopbackHosts: false })).toBe(false);
    expect(isTrustedServiceUrl(new URL('http://localhost:1/'), { serviceDomain: '', trustLoopbackHosts: true })).toBe(true);
  });
});

describe('the trusted-host rule on a text', () => {
  it.each([
    ['https://vessaro.com/me', true, true],
    ['https://notes.vessaro.com/', true, true],
    ['https://vessaro.com.evil.test/', false, false],
    ['http://127.0.0.2:8787/', false, false],
    ['http://127.0.0.1:8787/me', false, true],
    ['vessaro.com', false, false],
    ['', false, false],
  ])('%s', (text, trusted, trustedInDevelopment) => {
    expect(isTrustedServiceText(text, { serviceDomain: 'vessaro.com', trustLoopbackHosts: false })).toBe(trusted);
    expect(isTrustedServiceText(text, { serviceDomain: 'vessaro.com', trustLoopbackHosts: true })).toBe(trustedInDevelopment);
  });
});
