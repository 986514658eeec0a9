// Generated from the native configuration's release defaults; do not edit.
export const RELEASE_SHELL_CONFIG = {
  serviceOrigin: 'https://vessaro.com',
  serviceDomain: 'vessaro.com',
  trustLoopbackHosts: false,
  account: {
    apiKey: '',
    authDomain: '',
    projectId: '',
    storageBucket: '',
    messagingSenderId: '',
    appId: '',
  },
  googleClientId: '',
  googleAuthEndpoint: 'https://accounts.google.com/o/oauth2/v2/auth',
  googleTokenEndpoint: 'https://oauth2.googleapis.com/token',
  emulatorOrigin: '',
} as const;
