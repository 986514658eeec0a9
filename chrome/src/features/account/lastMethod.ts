// The sign-in method last completed through the card, kept in the chrome's local storage.

export type SignInMethod = 'password' | 'google' | 'microsoft' | 'apple';

export const LAST_METHOD_KEY = 'vessaro_last_login_method';
const METHODS: readonly string[] = ['password', 'google', 'microsoft', 'apple'];

export function readLastMethod(storage: Pick<Storage, 'getItem'> | undefined = globalThis.localStorage): SignInMethod | null {
  try {
    const value = storage?.getItem(LAST_METHOD_KEY) ?? null;
    return value !== null && METHODS.includes(value) ? (value as SignInMethod) : null;
  } catch {
    return null;
  }
}

export function writeLastMethod(method: SignInMethod, storage: Pick<Storage, 'setItem'> | undefined = globalThis.localStorage): void {
  try {
    storage?.setItem(LAST_METHOD_KEY, method);
  } catch {
    // A lost write only loses the "Last used" mark.
  }
}
