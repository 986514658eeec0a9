// Generated from the native configuration's release defaults; do not edit.
export const RELEASE_SHELL_CONFIG = {
  serviceOrigin: 'https://vessaro.com',
  serviceDomain: 'vessaro.com',
  trustLoopbackHosts: false,
} as const;
