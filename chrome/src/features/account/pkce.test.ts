import { describe, expect, it } from 'vitest';

import { authorizationUrl, base64Url, callbackParams, codeChallenge, codeVerifier, oauthState, tokenForm } from './pkce';

describe('the proof key', () => {
  it('derives the S256 challenge of the published example', async () => {
    expect(await codeChallenge('dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk')).toBe('E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM');
  });

  it('writes the published example verifier from its bytes', () => {
    const bytes = [
      116, 24, 223, 180, 151, 153, 224, 37, 79, 250, 96, 125, 216, 173, 187, 186, 22, 212, 37, 77, 105, 214, 191, 240, 91, 88, 5, 88,
      83, 132, 141, 121,
    ];
    expect(codeVerifier((buffer) => (buffer.set(bytes), buffer))).toBe('dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk');
  });

  it('takes 32 random bytes for the verifier and 16 for the state, in base64url without padding', () => {
    const sizes: number[] = [];
    const fill = (buffer: Uint8Array<ArrayBuffer>) => (sizes.push(buffer.length), buffer.fill(0xfb));
    expect(codeVerifier(fill)).toMatch(/^[A-Za-z0-9_-]{43}$/);
    expect(oauthState(fill)).toMatch(/^[A-Za-z0-9_-]{22}$/);
    expect(sizes).toEqual([32, 16]);
    expect(base64Url(new Uint8Array([0xfb, 0xff]))).toBe('-_8');
    expect(codeVerifier()).not.toBe(codeVerifier());
  });

  it('builds the authorisation address with its parameters in order', () => {
    expect(
      authorizationUrl({
        endpoint: 'https://accounts.google.com/o/oauth2/v2/auth',
        clientId: 'id-1.apps.googleusercontent.com',
        redirectUri: 'com.googleusercontent.apps.id-1:/oauthredirect',
        challenge: 'CH',
        state: 'ST',
      }),
    ).toBe(
      'https://accounts.google.com/o/oauth2/v2/auth?client_id=id-1.apps.googleusercontent.com' +
        '&redirect_uri=com.googleusercontent.apps.id-1%3A%2Foauthredirect&response_type=code&scope=openid%20email%20profile' +
        '&code_challenge=CH&code_challenge_method=S256&prompt=select_account&state=ST',
    );
  });

  it('builds the token form with its fields in order', () => {
    expect(tokenForm({ clientId: 'id-1', code: '4/a b&c', verifier: 'V', redirectUri: 'com.x:/oauthredirect' })).toBe(
      'client_id=id-1&code=4%2Fa%20b%26c&code_verifier=V&redirect_uri=com.x%3A%2Foauthredirect&grant_type=authorization_code',
    );
  });

  it.each([
    ['com.x:/oauthredirect?state=S&code=C', 'S', 'C'],
    ['com.x:/oauthredirect?code=C&state=S#frag', 'S', 'C'],
    ['com.x:/oauthredirect?state=S?code=C', 'S?code=C', null],
    ['com.x:/oauthredirect', null, null],
  ])('reads the callback %s', (url, state, code) => {
    const params = callbackParams(url);
    expect([params.get('state'), params.get('code')]).toEqual([state, code]);
  });
});
