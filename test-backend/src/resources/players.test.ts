import { beforeEach, describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();
let base = '';
beforeEach(() => {
  base = harness.base();
});

const post = (path: string, body: unknown, token?: string) => harness.call('POST', path, token ?? null, body);
const newPlayer = () => harness.controlJson<{ playerId: string; token: string }>('POST', '/players', {});

describe('token renewal', () => {
  it('needs a token of that very player, and takes an expired one', async () => {
    const ada = await newPlayer();
    const bob = await newPlayer();
    const renew = (token?: string) => post('/api/auth', { uniquePlayerId: ada.playerId, steamID: 0 }, token);

    expect(await renew()).toMatchObject({ status: 401, body: { code: 'invalid_token' } });
    expect(await renew(bob.token)).toMatchObject({ status: 401, body: { code: 'invalid_token' } });

    await harness.control('POST', `/players/${ada.playerId}/expire-tokens`);
    const echo = await fetch(`${base}/api/mobile/echo/x`, { headers: { Authorization: `Bearer ${ada.token}` } });
    expect(echo.status).toBe(401);
    const renewed = await renew(ada.token);
    expect(renewed).toMatchObject({ status: 200, body: { token: expect.any(String) } });
    const fresh = await fetch(`${base}/api/mobile/echo/x`, { headers: { Authorization: `Bearer ${String(renewed.body.token)}` } });
    expect(await fresh.json()).toMatchObject({ playerId: ada.playerId });
  });

  it('answers 400 for an account that is gone', async () => {
    const ada = await newPlayer();
    await harness.control('PUT', `/players/${ada.playerId}/standing`, { kind: 'gone' });
    expect(await post('/api/auth', { uniquePlayerId: ada.playerId, steamID: 0 }, ada.token)).toMatchObject({ status: 400 });
  });
});

describe('log-in', () => {
  const EMAIL = 'ada@example.test';
  const account = (init: Record<string, unknown> = {}) =>
    harness.control('POST', '/accounts', { email: EMAIL, password: 'pw-secret', nickname: 'Ada Lovelace', ...init });
  const logIn = (body: Record<string, unknown> = {}) => post('/api/mobile/login', { email: EMAIL, password: 'pw-secret', ...body });

  it('signs in without a second factor and refuses a wrong password', async () => {
    await account();
    expect(await logIn()).toMatchObject({ status: 200, body: { nickname: 'Ada Lovelace', token: expect.any(String) } });
    expect(await logIn({ password: 'nope' })).toMatchObject({ status: 401, body: { code: 'invalid_credentials' } });
  });

  it.each([
    ['no channel: the first method', {}, { twoFactorMethod: 'authenticator', twoFactorSentTo: null }],
    ['sms: a code is sent', { twoFactorChannel: 'sms' }, { twoFactorMethod: 'sms', twoFactorSentTo: '••• 67' }],
    ['whatsapp: a code is sent', { twoFactorChannel: 'whatsapp' }, { twoFactorMethod: 'whatsapp', twoFactorSentTo: '••• 67' }],
  ])('asks for the second factor, %s', async (_label, extra, expected) => {
    await account({ twoFactorMethods: ['authenticator', 'sms', 'whatsapp'], phone: '+441234567' });
    expect(await logIn(extra)).toMatchObject({
      status: 200,
      body: { requiresTwoFactor: true, twoFactorMethods: ['authenticator', 'sms', 'whatsapp'], twoFactorPhone: '••• 67', ...expected },
    });
  });

  it('takes the right code only, and can answer without a player', async () => {
    await account({ twoFactorMethods: ['authenticator'], twoFactorCode: '424242', noPlayer: true });
    expect(await logIn({ twoFactorCode: '111111' })).toMatchObject({ status: 401, body: { code: 'invalid_two_factor_code' } });
    expect(await logIn({ twoFactorCode: '424242' })).toEqual({ status: 200, body: {} });
  });
});
