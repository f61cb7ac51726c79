import { beforeEach, describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';
import { totp } from '../totp.ts';

const harness = useBackendHarness();
let base = '';
beforeEach(() => {
  base = harness.base();
});

const call = (method: string, path: string, body?: unknown, token?: string) => harness.call(method, path, token ?? null, body);
const control = harness.controlJson;

/** A nickname-only member, then claimed with an e-mail address and a password. */
async function claimedMember(email = 'ada@example.org', password = 'first-password') {
  const registered = await call('POST', '/api/mobile/register', { nickname: 'Ada Lovelace', deviceId: 'device-1' });
  const token = String(registered.body.token);
  const status = () => call('GET', '/api/mobile/status', undefined, token).then((a) => a.body);
  expect(await status()).toMatchObject({ isUnclaimed: true, twoFactorEnabled: false, phoneVerificationIsTest: true });
  expect(await call('POST', '/api/mobile/claim', { claimToken: registered.body.claimToken, email, password, agreesToTermsAndPrivacy: true })).toMatchObject({
    status: 200,
  });
  return { token, status, playerId: String(registered.body.uniquePlayerId), email, password };
}

const logIn = (body: Record<string, unknown>) => call('POST', '/api/mobile/login', body);

describe('the account status record', () => {
  it('shows every change of the account pages in the next status', async () => {
    const { token, status } = await claimedMember();
    expect(await status()).toMatchObject({ isUnclaimed: false, email: 'ada@example.org', emailConfirmed: false, hasFinishedSetup: false });
    const [confirmation] = await control<Array<{ code: string; to: string }>>('GET', '/mail');
    await harness.control('POST', '/mail/confirm', { code: confirmation?.code });

    await call('POST', '/api/mobile/complete', { deviceId: 'device-1', wantsNewsletter: false }, token);
    const patch = { wantsNewsletter: true, notifyDirectCalls: false, country: 'de', birthDate: '1990-12-10' };
    expect(await call('PATCH', '/api/mobile/account', patch, token)).toMatchObject({ status: 204 });
    await call('POST', '/api/mobile/account/phone/start', { phoneNumber: '+49 (151) 123-4567', channel: 'sms' }, token);
    expect(await status()).toMatchObject({
      emailConfirmed: true,
      hasFinishedSetup: true,
      wantsNewsletter: true,
      notifyDirectMessages: true,
      notifyDirectCalls: false,
      country: 'DE',
      birthDate: '1990-12-10',
      birthDateCorrected: false,
      phoneNumber: '+491511234567',
      phoneNumberConfirmed: false,
    });
    expect(await call('POST', '/api/mobile/account/phone/check', { code: '000000' }, token)).toMatchObject({ status: 400 });
    await call('POST', '/api/mobile/account/phone/check', { code: '123456' }, token);
    expect(await status()).toMatchObject({ phoneNumberConfirmed: true });

    await call('PATCH', '/api/mobile/account', { country: '' }, token);
    expect(await status()).not.toHaveProperty('country');
  });

  it('allows one correction of the birth date, and no second', async () => {
    const { token, status } = await claimedMember();
    const setDate = (birthDate: string) => call('PATCH', '/api/mobile/account', { birthDate }, token);
    expect(await setDate('1990-02-30')).toMatchObject({ status: 400, body: { code: 'invalid_birth_date' } });
    await setDate('1990-02-10');
    await setDate('1990-02-10');
    expect(await status()).toMatchObject({ birthDateCorrected: false });
    await setDate('1991-02-10');
    expect(await status()).toMatchObject({ birthDate: '1991-02-10', birthDateCorrected: true });
    expect(await setDate('1992-02-10')).toMatchObject({ status: 409, body: { code: 'birth_date_locked' } });
  });

  it('keeps a typed birth place unlocated until the backend locates it; a picked one is located at once', async () => {
    const { token, status, playerId } = await claimedMember();
    const save = (birthChart: Record<string, unknown>) => call('PATCH', '/api/mobile/account', { birthChart }, token);
    await save({ birthTimeLocal: '07:05', birthPlace: 'Lyon' });
    expect((await status()).birthChart).toEqual({
      birthTimeLocal: '07:05',
      birthPlace: 'Lyon',
      latitude: null,
      longitude: null,
      timeZoneId: null,
      placeResolved: false,
    });
    await harness.control('POST', `/accounts/${playerId}/locate-place`);
    expect((await status()).birthChart).toMatchObject({ placeResolved: true, timeZoneId: 'Europe/Paris', latitude: 45.764 });

    await save({ birthTimeLocal: '', birthPlace: 'Osaka, Japan', latitude: 34.69, longitude: 135.5, timeZoneId: 'Asia/Tokyo' });
    expect((await status()).birthChart).toMatchObject({ placeResolved: true, timeZoneId: 'Asia/Tokyo', birthTimeLocal: '' });
    expect(await save({ birthTimeLocal: '24:00', birthPlace: '' })).toMatchObject({ status: 400, body: { code: 'invalid_birth_time' } });
  });

  it('searches places by any part of the name, and waits as long as a test says', async () => {
    const { token } = await claimedMember();
    const search = (q: string) => call('GET', `/api/mobile/places/search?q=${encodeURIComponent(q)}&lang=en`, undefined, token);
    expect(((await search('paris')).body as unknown as Array<{ name: string }>).map((p) => p.name)).toEqual([
      'Paris, France',
      'Paris, United States',
    ]);
    expect((await search('sao')).body).toMatchObject([{ name: 'São Paulo, Brazil', timeZoneId: 'America/Sao_Paulo' }]);
    await harness.control('PUT', '/places/delay', { ms: 300 });
    const started = Date.now();
    await search('lyon');
    expect(Date.now() - started).toBeGreaterThanOrEqual(290);
  });
});

describe('second factors', () => {
  it('turns the authenticator on with a real code, signs in with it or a recovery code once, and turns it off', async () => {
    const { token, status, email, password } = await claimedMember();
    const setup = await call('POST', '/api/mobile/2fa/setup', undefined, token);
    const key = String(setup.body.sharedKey);
    expect(key).toMatch(/^([A-Z2-7]{4} )+[A-Z2-7]{1,4}$/);
    expect(String(setup.body.authenticatorUri)).toContain(`secret=${key.replace(/ /g, '')}`);

    const wrong = String((Number(totp(key)) + 1) % 1_000_000).padStart(6, '0');
    expect(await call('POST', '/api/mobile/2fa/enable', { code: wrong }, token)).toMatchObject({ status: 400 });
    const enabled = await call('POST', '/api/mobile/2fa/enable', { code: totp(key) }, token);
    const codes = enabled.body.recoveryCodes as string[];
    expect(codes).toHaveLength(10);
    expect(await status()).toMatchObject({ twoFactorEnabled: true, twoFactorAuthenticator: true });

    expect(await logIn({ email, password })).toMatchObject({ body: { requiresTwoFactor: true, twoFactorMethod: 'authenticator' } });
    expect(await logIn({ email, password, twoFactorCode: '123456' })).toMatchObject({ status: 401 });
    expect(await logIn({ email, password, twoFactorCode: totp(key) })).toMatchObject({ status: 200, body: { token: expect.any(String) } });
    expect(await logIn({ email, password, recoveryCode: codes[0] })).toMatchObject({ status: 200 });
    expect(await logIn({ email, password, recoveryCode: codes[0] })).toMatchObject({ status: 401 });

    const disable = (body: Record<string, unknown>) => call('POST', '/api/mobile/account/2fa/disable', body, token);
    expect(await disable({ password: 'not it', code: totp(key), method: 'authenticator' })).toMatchObject({ body: { code: 'invalid_password' } });
    expect(await disable({ password, code: codes[1], method: 'authenticator' })).toMatchObject({ status: 400 });
    expect(await disable({ password, code: totp(key), method: 'authenticator' })).toMatchObject({ status: 204 });
    expect(await status()).toMatchObject({ twoFactorEnabled: false, twoFactorAuthenticator: false });
  });

  it('adds codes to a verified phone as the second factor, without new recovery codes', async () => {
    const { token, status } = await claimedMember();
    expect(await call('POST', '/api/mobile/account/2fa/phone/start', { channel: 'sms' }, token)).toMatchObject({
      body: { code: 'phone_not_verified' },
    });
    await call('POST', '/api/mobile/account/phone/start', { phoneNumber: '+441234567890', channel: 'sms' }, token);
    await call('POST', '/api/mobile/account/phone/check', { code: '123456' }, token);
    const key = String((await call('POST', '/api/mobile/2fa/setup', undefined, token)).body.sharedKey);
    await call('POST', '/api/mobile/2fa/enable', { code: totp(key) }, token);

    expect(await call('POST', '/api/mobile/account/2fa/phone/start', { channel: 'whatsapp' }, token)).toMatchObject({
      body: { channel: 'whatsapp', sentTo: '••• 90' },
    });
    const enabled = await call('POST', '/api/mobile/account/2fa/phone/enable', { channel: 'whatsapp', code: '123456' }, token);
    expect(enabled).toEqual({ status: 200, body: {} });
    expect(await status()).toMatchObject({ twoFactorAuthenticator: true, twoFactorPhoneChannel: 'whatsapp' });
    expect(await call('POST', '/api/mobile/account/2fa/send', {}, token)).toMatchObject({ body: { sentTo: '••• 90' } });
    expect(await control<unknown[]>('GET', '/texts')).toContainEqual({ to: '+441234567890', channel: 'whatsapp', purpose: 'twoFactor' });

    // A removed number takes the phone factor with it.
    await call('DELETE', '/api/mobile/account/phone', undefined, token);
    const after = await status();
    expect(after).toMatchObject({ twoFactorAuthenticator: true, phoneNumberConfirmed: false });
    expect(after).not.toHaveProperty('twoFactorPhoneChannel');
  });

  it('keeps a number that is the only second factor until two-factor is turned off', async () => {
    const { token, status, password } = await claimedMember();
    await call('POST', '/api/mobile/account/phone/start', { phoneNumber: '+441234567890', channel: 'sms' }, token);
    await call('POST', '/api/mobile/account/phone/check', { code: '123456' }, token);
    await call('POST', '/api/mobile/account/2fa/phone/start', { channel: 'sms' }, token);
    await call('POST', '/api/mobile/account/2fa/phone/enable', { channel: 'sms', code: '123456' }, token);
    expect(await call('DELETE', '/api/mobile/account/phone', undefined, token)).toMatchObject({ status: 409, body: { code: 'phone_only_factor' } });
    expect(await status()).toMatchObject({ twoFactorEnabled: true, twoFactorPhoneChannel: 'sms', phoneNumberConfirmed: true });

    await call('POST', '/api/mobile/account/2fa/send', {}, token);
    expect(await call('POST', '/api/mobile/account/2fa/disable', { password, code: '123456', method: 'phone' }, token)).toMatchObject({ status: 204 });
    expect(await call('DELETE', '/api/mobile/account/phone', undefined, token)).toMatchObject({ status: 204 });
    expect(await status()).toMatchObject({ twoFactorEnabled: false, phoneNumberConfirmed: false });
  });

  it('changes the password and the login e-mail only with the current password and a second factor', async () => {
    const { token, status, email, password } = await claimedMember();
    const change = (body: Record<string, unknown>) => call('POST', '/api/mobile/account/password', body, token);
    expect(await change({ currentPassword: 'wrong', newPassword: 'long enough' })).toMatchObject({ status: 400 });
    expect(await change({ currentPassword: password, newPassword: 'seven77' })).toMatchObject({ body: { code: 'password_too_short' } });
    expect(await change({ currentPassword: password, newPassword: 'eight888' })).toMatchObject({ status: 204 });
    expect(await logIn({ email, password: 'eight888' })).toMatchObject({ status: 200 });

    const move = await call('POST', '/api/mobile/account/email/change', { newEmail: 'ada@new.example', password: 'eight888' }, token);
    expect(move).toMatchObject({ status: 200, body: { pendingEmail: 'ada@new.example' } });
    expect(await status()).toMatchObject({ email, pendingEmail: 'ada@new.example' });
    await call('POST', '/api/mobile/account/email/cancel-change', undefined, token);
    expect(await status()).not.toHaveProperty('pendingEmail');
  });
});

describe('recovery', () => {
  it('resets the password through the mail link, once', async () => {
    const { email } = await claimedMember();
    expect(await call('POST', '/api/mobile/recover/start', { identifier: 'nobody@example.org', channel: 'email' })).toMatchObject({ status: 204 });
    await call('POST', '/api/mobile/recover/start', { identifier: ` ${email.toUpperCase()} `, channel: 'email' });
    const mail = (await control<Array<{ kind: string; code: string; link: string }>>('GET', '/mail')).filter((m) => m.kind === 'reset');
    expect(mail).toHaveLength(1);
    expect(mail[0]?.link).toBe(`/recovery/reset?code=${mail[0]?.code}`);
    const reset = (body: Record<string, unknown>) => call('POST', '/api/mobile/recover/reset', body);
    expect(await reset({ email: 'other@example.org', code: mail[0]?.code, newPassword: 'sixsix' })).toMatchObject({ status: 400 });
    expect(await reset({ email, code: mail[0]?.code, newPassword: 'sixsix' })).toMatchObject({ status: 204 });
    expect(await reset({ email, code: mail[0]?.code, newPassword: 'sixsix' })).toMatchObject({ status: 400 });
    expect(await logIn({ email, password: 'sixsix' })).toMatchObject({ status: 200 });
  });

  it('answers the login address and a reset token for the code sent to a verified number', async () => {
    const { token, email } = await claimedMember();
    await call('POST', '/api/mobile/account/phone/start', { phoneNumber: '+491511234567', channel: 'sms' }, token);
    const start = () => call('POST', '/api/mobile/recover/start', { identifier: '+49 151 1234567', channel: 'sms' });
    const check = (code: string) => call('POST', '/api/mobile/recover/phone/check', { phoneNumber: '+49 151 1234567', code });
    await start();
    // An unverified number gets no code.
    expect(await check('123456')).toMatchObject({ status: 400 });
    await call('POST', '/api/mobile/account/phone/check', { code: '123456' }, token);
    await start();
    expect(await check('654321')).toMatchObject({ status: 400, body: { code: 'invalid_code' } });
    const checked = await check(' 123456 ');
    expect(checked).toMatchObject({ status: 200, body: { email, resetToken: expect.any(String) } });
    expect(await call('POST', '/api/mobile/recover/reset', { email, code: checked.body.resetToken, newPassword: 'by-phone' })).toMatchObject({
      status: 204,
    });
    expect(await logIn({ email, password: 'by-phone' })).toMatchObject({ status: 200 });
  });
});

describe('identity verification', () => {
  it('starts for an own identity with a picture, takes the provider result at the next look and ties the identity', async () => {
    const { token, status, playerId } = await claimedMember();
    const [identity] = (await call('GET', '/api/mobile/identities', undefined, token)).body as unknown as Array<{ id: string }>;
    const start = () => call('POST', '/api/mobile/verification/start', { identityId: identity?.id, language: 'en' }, token);
    expect(await start()).toMatchObject({ status: 400, body: { code: 'picture_required' } });

    const form = new FormData();
    form.append('file', new Blob(['jpeg']), 'profile.jpg');
    await fetch(`${base}/api/mobile/identities/${identity?.id}/image`, { method: 'POST', headers: { Authorization: `Bearer ${token}` }, body: form });
    const started = await start();
    expect(String(started.body.url)).toMatch(/^https:\/\//);
    expect((await call('GET', '/api/mobile/verification', undefined, token)).body).toEqual({ status: 'started', identityId: identity?.id, attemptsLeft: 2 });

    await harness.control('POST', `/accounts/${playerId}/verification`, { result: 'verified' });
    expect((await call('POST', '/api/mobile/verification/refresh', undefined, token)).body).toMatchObject({
      status: 'verified',
      verifiedIdentityId: identity?.id,
    });
    expect(await status()).toMatchObject({ identityVerified: true, identityVerification: { status: 'verified' } });
    expect((await call('GET', '/api/mobile/identities', undefined, token)).body).toMatchObject([{ id: identity?.id, isVerified: true }]);
    expect(await call('DELETE', `/api/mobile/identities/${identity?.id}/image`, undefined, token)).toMatchObject({ status: 409 });
  });
});
