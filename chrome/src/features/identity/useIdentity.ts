// The identity the window keeps from the service's pages, as React state.

import { useCallback, useState } from 'react';

import type { BrowserIdentity } from '../../shell/records';
import type { ThemeRequest } from '../theme/useThemeRequest';
import { identityTheme, nextIdentity } from './identity';

export interface IdentityState {
  /** The latest identity from the service's pages; null until one arrives. */
  identity: BrowserIdentity | null;
  /** Keeps the identity a service page handed over and takes the theme it asks for. */
  applyIdentity: (identity: BrowserIdentity) => void;
  /** Forgets the identity (the browser was cleared for the next user). */
  forgetIdentity: () => void;
}

export function useIdentity(takeTheme: (request: ThemeRequest) => void): IdentityState {
  const [identity, setIdentity] = useState<BrowserIdentity | null>(null);
  const applyIdentity = useCallback(
    (next: BrowserIdentity) => {
      setIdentity((previous) => nextIdentity(previous, next));
      takeTheme(identityTheme(next));
    },
    [takeTheme],
  );
  const forgetIdentity = useCallback(() => setIdentity(null), []);
  return { identity, applyIdentity, forgetIdentity };
}
