import { configure, fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { StorageKeys } from '../../state/storage.ts';
import { renderRoutes } from '../../test/renderRoutes.tsx';
import { useTestBackend } from '../../test/testBackend.ts';
import { HOUR_MS, storeSession } from '../../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../../test/testStorage.ts';
import { isInactive } from '../../test/inactive.ts';
import AccountScreen from './index.tsx';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
// Each case makes several round trips to the backend; a busy machine stretches them.
vi.setConfig({ testTimeout: 20_000 });
configure({ asyncUtilTimeout: 5_000 });

const PHONE = '+491511234567';

let storage: FakeStorage;
beforeEach(() => {
  storage = installFakeStorage();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

async function api(token: string, method: string, path: string, body?: unknown): Promise<unknown> {
  const answer = await fetch(`${target.origin}${path}`, {
    method,
    headers: { Authorization: `Bearer ${token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  expect(answer.ok).toBe(true);
  const text = await answer.text();
  return text === '' ? undefined : (JSON.parse(text) as unknown);
}

/** A secured account signed in on this device; its token. */
async function secured(): Promise<string> {
  const email = `ada-${crypto.randomUUID()}@example.org`;
  const { playerId } = (await backend.control('POST', '/accounts', { email, password: 'long enough', nickname: 'Ada' })) as { playerId: string };
  const answer = await fetch(`${target.origin}/api/mobile/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: 'long enough', deviceId: crypto.randomUUID() }),
  });
  const { token } = (await answer.json()) as { token: string };
  storeSession(storage, { playerId, token, nickname: 'Ada', ageMs: HOUR_MS });
  return token;
}

async function phoneStarts(): Promise<number> {
  return (await backend.requests()).filter((call) => call.method === 'POST' && call.path === '/api/mobile/account/phone/start').length;
}

describe('the account page offline', () => {
  it('sends no verification code from the phone field while offline, though its number is long enough', async () => {
    const token = await secured();
    // An unverified number from an earlier visit, and the status as the device last saw it.
    await api(token, 'POST', '/api/mobile/account/phone/start', { phoneNumber: PHONE, channel: 'sms' });
    storage.setItem(StorageKeys.accountStatus, JSON.stringify(await api(token, 'GET', '/api/mobile/status')));
    await backend.canned({ method: 'GET', path: '/api/mobile/status', drop: true });
    renderRoutes([{ path: '/account', Component: AccountScreen }], '/account');

    const field = await screen.findByRole('textbox', { name: 'Phone number' });
    await waitFor(() => expect(field).toHaveProperty('readOnly', true));
    const before = await phoneStarts();
    // The go key of the phone field.
    fireEvent.submit(field.closest('form')!);
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(await phoneStarts()).toBe(before);
    expect(isInactive(screen.getByRole('button', { name: '… by SMS' }))).toBe(true);
  });
});
