import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { BarcodesProvider } from '../../codes/barcodes.tsx';
import { CirclesProvider } from '../../circles/circles.tsx';
import { ConnectionsProvider } from '../../connections/connections.tsx';
import { StorageKeys } from '../../platform/storage.ts';
import { useTestBackend } from '../../test/testBackend.ts';
import { loggedInAccount } from '../../test/testMembers.ts';
import { HOUR_MS, storeSession } from '../../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../../test/testStorage.ts';
import IdentityTabScreen from './identity.tsx';
import { renderRoutes } from '../../test/renderRoutes.tsx';
import { isInactive } from '../../test/inactive.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
// Each case makes several round trips to the backend; a busy machine stretches them.
vi.setConfig({ testTimeout: 20_000 });

let storage: FakeStorage;
// jsdom lays nothing out and has no scrolling of elements.
const scrollTo = vi.fn();
beforeEach(() => {
  storage = installFakeStorage();
  scrollTo.mockClear();
  Element.prototype.scrollTo = scrollTo as never;
});
afterEach(() => {
  vi.unstubAllGlobals();
});

function renderTab() {
  return renderRoutes(
    [
      { path: '/identity', Component: IdentityTabScreen },
      { path: '/identity/:id', Component: () => <p>identity detail</p> },
      { path: '/account', Component: () => <p>account page</p> },
    ],
    '/identity',
    [ConnectionsProvider, CirclesProvider, BarcodesProvider],
  );
}

const button = (name: string) => screen.getByRole('button', { name });
const found = (text: string) => screen.findByText(text, {}, { timeout: 8000 });

/** A member who registered with a nickname only, signed in on this device. */
async function nicknameOnly(): Promise<void> {
  const answer = await fetch(`${target.origin}/api/mobile/register`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ nickname: 'Ada Lovelace', deviceId: crypto.randomUUID() }),
  });
  const { uniquePlayerId, token, claimToken } = (await answer.json()) as { uniquePlayerId: string; token: string; claimToken: string };
  storeSession(storage, { playerId: uniquePlayerId, token, nickname: 'Ada Lovelace', ageMs: HOUR_MS });
  storage.setItem(StorageKeys.claimToken, claimToken);
}

async function secured(identities: Array<{ nickname: string; isDefault?: boolean; isVerified?: boolean }>): Promise<{ ids: string[] }> {
  const { playerId, token } = await loggedInAccount(backend, 'Ada');
  const list = (await backend.control('PUT', `/players/${playerId}/identities`, identities)) as Array<{ id: string }>;
  storeSession(storage, { playerId, token, nickname: 'Ada', ageMs: HOUR_MS });
  return { ids: list.map((entry) => entry.id) };
}

describe('identity tab of a nickname-only account', () => {
  it('asks to secure the account first, even to log out, and clears nothing', async () => {
    await nicknameOnly();
    renderTab();
    await screen.findByRole('heading', { name: 'Secure your account' }, { timeout: 8000 });
    await found('Your picture');
    expect(screen.queryByText('Your identities')).toBeNull();
    expect(screen.queryByRole('button', { name: 'Account settings' })).toBeNull();

    const stored = [...storage.map.keys()].sort();
    fireEvent.click(button('Log out'));
    await screen.findByRole('heading', { name: 'Secure your account first' });
    expect(scrollTo).toHaveBeenCalledWith({ top: 0, behavior: 'smooth' });
    expect(screen.queryByRole('dialog')).toBeNull();
    expect([...storage.map.keys()].sort()).toEqual(expect.arrayContaining(stored));
  });

  it.each([
    ['an e-mail without the at sign', 'ada.example.org', 'long enough', true],
    ['a password of 7 characters', 'ada@example.org', 'seven c', true],
    ['8 characters', 'ada@example.org', 'eight ch', false],
  ])('keeps Save disabled for %s: %s', async (_case, email, password, disabled) => {
    await nicknameOnly();
    renderTab();
    await screen.findByRole('heading', { name: 'Secure your account' }, { timeout: 8000 });
    fireEvent.change(screen.getByLabelText('Email'), { target: { value: email } });
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: password } });
    expect(isInactive(button('Save'))).toBe(disabled);
  });

  it('secures the account and then lists the identities with the account button', async () => {
    await nicknameOnly();
    renderTab();
    await screen.findByRole('heading', { name: 'Secure your account' }, { timeout: 8000 });
    fireEvent.change(screen.getByLabelText('Email'), { target: { value: 'ada@example.org' } });
    fireEvent.change(screen.getByLabelText('Password'), { target: { value: 'eight ch' } });
    fireEvent.click(button('Save'));
    await found('Your identities');
    await screen.findByRole('button', { name: 'Account settings' });
    expect(screen.queryByRole('heading', { name: 'Secure your account' })).toBeNull();
  });
});

describe('identity tab of a secured account', () => {
  it('shows each identity with its use, code and settings buttons', async () => {
    const { ids } = await secured([{ nickname: 'Ada', isDefault: true }, { nickname: 'Ada Real', isVerified: true }]);
    const router = renderTab();
    await screen.findByRole('button', { name: 'Use Ada Real' }, { timeout: 8000 });
    expect(isInactive(button('Ada is in use'))).toBe(true);
    await found('Verified');

    fireEvent.click(button('Use Ada Real'));
    await screen.findByRole('button', { name: 'Ada Real is in use' });
    fireEvent.click(button('Settings for Ada Real'));
    await waitFor(() => expect(router.state.location.pathname).toBe(`/identity/${ids[1]}`));
  });

  it('opens the log-out dialog, which Cancel closes', async () => {
    await secured([{ nickname: 'Ada', isDefault: true }]);
    renderTab();
    await screen.findByRole('button', { name: 'Ada is in use' }, { timeout: 8000 });
    fireEvent.click(button('Log out'));
    const dialog = await screen.findByRole('dialog');
    within(dialog).getByText('Log out of this device?');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });
});

describe('share sheet', () => {
  it('offers the offline barcode only once the signed code is there; a failed code leaves the link usable', async () => {
    await secured([{ nickname: 'Ada', isDefault: true }]);
    await backend.canned({ method: 'POST', path: '/api/mobile/barcodes', status: 503, body: { message: 'Codes are resting.' }, delay: 300, times: 1 });
    renderTab();
    // The placeholder identity shows no code; the backend's list replaces it.
    await waitFor(() => expect(isInactive(button('Show a code for Ada'))).toBe(false), { timeout: 8000 });
    fireEvent.click(button('Show a code for Ada'));
    const sheet = await screen.findByRole('dialog');
    await within(sheet).findByText(/\/join\//, {}, { timeout: 8000 });
    const offline = within(sheet).getByRole('button', { name: 'Generate offline barcode' });
    expect(isInactive(offline)).toBe(true);
    expect(isInactive(within(sheet).getByRole('button', { name: 'Copy link' }))).toBe(false);
    // The code's failure belongs to the offline half: the online half shows no error.
    await waitFor(async () => expect((await backend.requests()).some((call) => call.path === '/api/mobile/barcodes')).toBe(true));
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(within(sheet).queryByText('Codes are resting.')).toBeNull();
    expect(isInactive(offline)).toBe(true);

    fireEvent.click(within(sheet).getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByRole('dialog')).toBeNull());
  });

  it('does not offer an offline code too long to be drawn, which would show as an empty box', async () => {
    await secured([{ nickname: 'Ada', isDefault: true }]);
    await backend.canned({ method: 'POST', path: '/api/mobile/barcodes', body: { id: 'huge', payload: `OP1.${'A'.repeat(4000)}.sig`, expiresUtc: '2031-01-02T12:00:00' }, times: 1 });
    renderTab();
    await waitFor(() => expect(isInactive(button('Show a code for Ada'))).toBe(false), { timeout: 8000 });
    fireEvent.click(button('Show a code for Ada'));
    const sheet = await screen.findByRole('dialog');
    await within(sheet).findByTestId('qr-code', {}, { timeout: 8000 });
    await waitFor(async () => expect((await backend.requests()).some((call) => call.path === '/api/mobile/barcodes')).toBe(true));
    await new Promise((resolve) => setTimeout(resolve, 200));
    // No code to show offline: the button stays off, and the online half works on.
    expect(isInactive(within(sheet).getByRole('button', { name: 'Generate offline barcode' }))).toBe(true);
    expect(within(sheet).queryByText('Something went wrong. Please try again.')).toBeNull();
  });
});
