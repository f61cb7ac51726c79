import { fireEvent, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { StorageKeys } from '../../platform/storage.ts';
import { renderRoutes } from '../../test/renderRoutes.tsx';
import { useTestBackend, type TestPlayer } from '../../test/testBackend.ts';
import { callAs, loggedInAccount } from '../../test/testMembers.ts';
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

const PHONE = '+491511234567';

let storage: FakeStorage;
beforeEach(() => {
  storage = installFakeStorage();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

/** A secured account signed in on this device. */
async function secured(): Promise<TestPlayer> {
  const member = await loggedInAccount(backend, 'Ada');
  storeSession(storage, { ...member, ageMs: HOUR_MS });
  return member;
}

async function phoneStarts(): Promise<number> {
  return (await backend.requests()).filter((call) => call.method === 'POST' && call.path === '/api/mobile/account/phone/start').length;
}

describe('the account page offline', () => {
  it('sends no verification code from the phone field while offline, though its number is long enough', async () => {
    const member = await secured();
    // An unverified number from an earlier visit, and the status as the device last saw it.
    await callAs(backend, member, 'POST', 'account/phone/start', { phoneNumber: PHONE, channel: 'sms' });
    storage.setItem(StorageKeys.accountStatus, JSON.stringify(await callAs(backend, member, 'GET', 'status')));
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

describe('the account page without a status to show', () => {
  it.each([
    ['a backend that is down', { status: 503, body: { error: 'Resting.', code: 'down' } }, /Something went wrong on our side|Resting/],
    ['an empty answer', { status: 200, body: '' }, /Something went wrong/],
    ['an answer that is no record', { status: 200, body: ['status'] }, /Something went wrong/],
  ])('says why after %s, and shows the account once trying again works', async (_case, answer, text) => {
    await secured();
    await backend.canned({ method: 'GET', path: '/api/mobile/status', times: 2, ...answer });
    renderRoutes([{ path: '/account', Component: AccountScreen }], '/account');
    expect((await screen.findByRole('alert', {}, { timeout: 10_000 })).textContent).toMatch(text);
    expect(screen.queryByRole('progressbar')).toBeNull();
    // The first answer may be asked for twice (the store's start and the page's own refresh).
    await waitFor(async () => expect((await backend.requests()).filter((call) => call.path === '/api/mobile/status').length).toBeGreaterThanOrEqual(2));
    fireEvent.click(await screen.findByRole('button', { name: 'Try again' }));
    await screen.findByText('Login details', {}, { timeout: 10_000 });
    expect(screen.queryByRole('alert')).toBeNull();
  });
});
