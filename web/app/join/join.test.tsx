import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useParams } from 'react-router';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { useTestBackend, type TestPlayer } from '../../test/testBackend.ts';
import { I18nProvider } from '../../i18n/index.ts';
import { PENDING_LINK_KEY } from '../../links/pendingLink.ts';
import { AuthProvider, useAuth, type Auth } from '../../state/auth.tsx';
import { ConnectionsProvider, useConnections } from '../../connections/connections.tsx';
import { IdentityProvider } from '../../state/identity.tsx';
import { PushProvider } from '../../state/push.tsx';
import { bumpSync, onSync } from '../../platform/storage.ts';
import { useTabLinkRouting } from '../../tabs/useTabLinkRouting.ts';
import { storeSession } from '../../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../../test/testStorage.ts';
import JoinWithoutToken from './index.tsx';
import InvitationScreen from './[token].tsx';
import { createTestRouter, TestRouterProvider } from '../../test/testRouter.tsx';
import { isInactive } from '../../test/inactive.ts';
import { avatarColour } from '../../ui/avatar.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
// Nothing listens here: every call fails as a network error.
const UNREACHABLE = 'http://127.0.0.1:9';

let storage: FakeStorage;
beforeEach(() => {
  storage = installFakeStorage();
});
afterEach(() => {
  vi.unstubAllGlobals();
});

function Marker({ name }: { name: string }) {
  const { id } = useParams();
  return <p>{id === undefined ? name : `${name} ${id}`}</p>;
}

const tabsMemory = { last: null as string | null };
beforeEach(() => {
  tabsMemory.last = null;
});

function Tabs() {
  useTabLinkRouting(tabsMemory);
  return <Marker name="home" />;
}

/** The member's connection list as the store holds it. */
function ConnectionCount() {
  const { ready, items } = useConnections();
  return <p>{ready ? `connections: ${items.length}` : 'connections: …'}</p>;
}

// The sign-in store of the rendered app, for a test that signs out as the member would.
const auth = { current: null as Auth | null };
function AuthHandle() {
  auth.current = useAuth();
  return null;
}

/**
 * With `tabs`, home is the signed-in tab layout, which opens a pending invitation; with
 * `lists`, the connection store runs beside the screen.
 */
function renderAt(path: string, { tabs = false, lists = false } = {}) {
  const router = createTestRouter(
    [
      { path: '/', Component: tabs ? Tabs : () => <Marker name="home" /> },
      { path: '/onboarding/welcome', Component: () => <Marker name="welcome" /> },
      { path: '/connection/:id', Component: () => <Marker name="connection" /> },
      { path: '/circle/:id', Component: () => <Marker name="circle" /> },
      { path: '/join', Component: JoinWithoutToken },
      { path: '/join/:token', Component: InvitationScreen },
    ],
    { initialEntries: [path] },
  );
  const screen = (
    <PushProvider>
      <TestRouterProvider router={router} />
    </PushProvider>
  );
  render(
    <I18nProvider>
      <AuthProvider>
        <AuthHandle />
        <IdentityProvider>
          {lists ? (
            <ConnectionsProvider>
              {screen}
              <ConnectionCount />
            </ConnectionsProvider>
          ) : (
            screen
          )}
        </IdentityProvider>
      </AuthProvider>
    </I18nProvider>,
  );
  return router;
}

const button = (name: string) => screen.getByRole('button', { name });
const rgb = (hex: string) => {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255})`;
};
const found = (text: string) => screen.findByText(text, {}, { timeout: 3000 });

async function identityLink(inviter: TestPlayer): Promise<string> {
  const issued = (await backend.control('POST', '/links', {
    playerId: inviter.playerId,
    target: 'identity',
    identityId: 'id-inviter',
  })) as { token: string };
  return issued.token;
}

async function signIn(guest: TestPlayer, identities: Array<{ nickname: string; isDefault?: boolean }>) {
  const list = (await backend.control('PUT', `/players/${guest.playerId}/identities`, identities)) as Array<{ id: string; nickname: string }>;
  storeSession(storage, { playerId: guest.playerId, token: guest.token, nickname: guest.nickname });
  return list;
}

describe('the invitation screen, signed out', () => {
  it('shows who invites and keeps the invitation for after sign-up with "Continue here"', async () => {
    const token = await identityLink(await backend.createPlayer({ nickname: 'Mira' }));
    const router = renderAt(`/join/${token}`);
    expect(await found('Mira invited you to connect.')).toBeTruthy();
    expect(button('Open in the app')).toBeTruthy();
    expect(button('Get the app')).toBeTruthy();
    fireEvent.click(button('Continue here'));
    expect(await found('welcome')).toBeTruthy();
    expect(storage.getItem(PENDING_LINK_KEY)).toBe(token);
    expect(router.state.location.pathname).toBe('/onboarding/welcome');
  });

  it('offers no "Open in the app" inside the desktop shell, which is the app', async () => {
    vi.stubGlobal('__WEBVIEW_BRIDGE__', { invoke: () => Promise.resolve(null) });
    const token = await identityLink(await backend.createPlayer({ nickname: 'Mira' }));
    renderAt(`/join/${token}`);
    expect(await found('Mira invited you to connect.')).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Open in the app' })).toBeNull();
    expect(button('Continue here')).toBeTruthy();
  });

  it('draws the inviter in the colour the inviting identity has on every other screen', async () => {
    const mira = await backend.createPlayer({ nickname: 'Mira' });
    // A token whose own colour differs from the identity's, so a card seeded by it would show.
    const token = ['Token_for_the_colour_1', 'Token_for_the_colour_2', 'Token_for_the_colour_3'].find((t) => avatarColour(t) !== avatarColour('id-inviter')) ?? '';
    await backend.control('POST', '/links', { playerId: mira.playerId, target: 'identity', identityId: 'id-inviter', token });
    renderAt(`/join/${token}`);
    expect(await found('Mira invited you to connect.')).toBeTruthy();
    expect(screen.getByRole('img', { name: 'Mira' }).style.backgroundColor).toBe(rgb(avatarColour('id-inviter')));
  });

  it('tells of a withdrawn link, and "Close" lets the kept invitation go', async () => {
    storage.setItem(PENDING_LINK_KEY, 'Withdrawn_link_000000');
    renderAt('/join/Withdrawn_link_000000');
    expect(await found('That link is not valid any more')).toBeTruthy();
    fireEvent.click(button('Close'));
    expect(await found('welcome')).toBeTruthy();
    expect(storage.getItem(PENDING_LINK_KEY)).toBeNull();
  });

  it('keeps a valid invitation while the backend cannot be reached, and shows it once it can', async () => {
    const token = await identityLink(await backend.createPlayer({ nickname: 'Mira' }));
    storage.setItem(PENDING_LINK_KEY, token);
    const origin = target.origin;
    target.origin = UNREACHABLE;
    renderAt(`/join/${token}`);
    expect(await found('We could not reach Orvantance Pellit. Check your connection and try again.')).toBeTruthy();
    expect(screen.queryByText('That link is not valid any more')).toBeNull();

    target.origin = origin;
    fireEvent.click(button('Try again'));
    expect(await found('Mira invited you to connect.')).toBeTruthy();
    expect(storage.getItem(PENDING_LINK_KEY)).toBe(token);
  });

  it('shows a stumbling backend with its words and a retry, not as a dead link', async () => {
    await backend.canned({
      method: 'GET',
      path: '/api/mobile/links/resolve/Some_valid_token_0000',
      status: 503,
      body: { error: 'Down for maintenance', code: 'maintenance' },
    });
    renderAt('/join/Some_valid_token_0000');
    // Announced as it appears, as every failure line is.
    expect((await found('Down for maintenance (maintenance)')).getAttribute('role')).toBe('alert');
    fireEvent.click(button('Close'));
    expect(await found('welcome')).toBeTruthy();
  });

  it('sends /join without a token to /', async () => {
    renderAt('/join');
    expect(await found('home')).toBeTruthy();
  });
});

describe('the invitation screen, signed in', () => {
  it('connects as the chosen identity, refreshes the social stores and opens the connection', async () => {
    const token = await identityLink(await backend.createPlayer({ nickname: 'Mira' }));
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    const [, work] = await signIn(guest, [{ nickname: 'Home', isDefault: true }, { nickname: 'Work' }]);
    storage.setItem(PENDING_LINK_KEY, token);
    const bumped: string[] = [];
    const offs = [onSync('connections', () => bumped.push('connections')), onSync('circles', () => bumped.push('circles'))];

    renderAt(`/join/${token}`);
    expect(await found('Mira invited you to connect.')).toBeTruthy();
    fireEvent.click(await screen.findByRole('button', { name: /Work/ }));
    await waitFor(() => expect(screen.getByRole('button', { name: /Work/ }).getAttribute('aria-pressed')).toBe('true'));
    fireEvent.click(button('Connect'));

    expect(await found('Connected with Mira')).toBeTruthy();
    const [redemption] = (await backend.control('GET', '/links/redemptions')) as Array<{ identityId: string; connectionId: string }>;
    expect(redemption?.identityId).toBe(work?.id);
    expect(storage.getItem(PENDING_LINK_KEY)).toBeNull();
    expect(bumped.sort()).toEqual(['circles', 'connections']);
    offs.forEach((off) => off());

    fireEvent.click(button('Open the connection'));
    expect(await found(`connection ${redemption?.connectionId}`)).toBeTruthy();
  });

  it('brings the new connection into the list at once, also right after an automatic refresh', async () => {
    const token = await identityLink(await backend.createPlayer({ nickname: 'Mira' }));
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ nickname: 'Guest', isDefault: true }]);
    renderAt(`/join/${token}`, { lists: true });
    expect(await found('connections: 0')).toBeTruthy();
    await waitFor(() => expect(isInactive(button('Connect'))).toBe(false), { timeout: 3000 });
    // An automatic trigger (the notification poll saw a rise) refreshed the list a moment ago.
    act(() => bumpSync('connections'));
    fireEvent.click(button('Connect'));
    expect(await found('Connected with Mira')).toBeTruthy();
    expect(await found('connections: 1')).toBeTruthy();
  });

  it('shows the text of a failed redemption and stays on the invitation', async () => {
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ nickname: 'Guest', isDefault: true }]);
    const own = await identityLink(guest);
    storage.setItem(PENDING_LINK_KEY, own);
    renderAt(`/join/${own}`);
    await waitFor(() => expect(isInactive(button('Connect'))).toBe(false), { timeout: 3000 });
    fireEvent.click(button('Connect'));
    expect((await found('That was your own code.')).getAttribute('role')).toBe('alert');
    expect(button('Connect')).toBeTruthy();
    // The backend has settled this link; it is not offered again.
    expect(storage.getItem(PENDING_LINK_KEY)).toBeNull();
  });

  it('keeps the invitation when the redemption itself fails, and lets the member press again', async () => {
    const token = await identityLink(await backend.createPlayer({ nickname: 'Mira' }));
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ nickname: 'Guest', isDefault: true }]);
    storage.setItem(PENDING_LINK_KEY, token);
    await backend.canned({ method: 'POST', path: `/api/mobile/links/${token}/redeem`, status: 500, times: 1 });
    renderAt(`/join/${token}`);
    await waitFor(() => expect(isInactive(button('Connect'))).toBe(false), { timeout: 3000 });
    fireEvent.click(button('Connect'));
    expect(await found('Something went wrong on our side. Please try again in a moment.')).toBeTruthy();
    expect(storage.getItem(PENDING_LINK_KEY)).toBe(token);

    await act(async () => {
      fireEvent.click(button('Connect'));
    });
    expect(await found('Connected with Mira')).toBeTruthy();
  });

  it('a redemption that answers after the member signed out shows nothing of it', async () => {
    const token = await identityLink(await backend.createPlayer({ nickname: 'Mira' }));
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ nickname: 'Guest', isDefault: true }]);
    await backend.canned({ method: 'POST', path: `/api/mobile/links/${token}/redeem`, status: 200, body: { status: 'ok', name: 'Mira', connectionId: 'conn-1' }, delay: 400, times: 1 });
    renderAt(`/join/${token}`);
    await waitFor(() => expect(isInactive(button('Connect'))).toBe(false), { timeout: 3000 });
    fireEvent.click(button('Connect'));
    await act(() => auth.current?.signOut());
    await act(() => new Promise((resolve) => setTimeout(resolve, 700)));
    expect(screen.queryByText('Connected with Mira')).toBeNull();
    expect(await found('Mira invited you to connect.')).toBeTruthy();
  });

  it.each([
    ['declined with "Not now"', 'Not now'],
    ['redeemed', 'Connect'],
  ])('keeps a newer link handed over while an invitation is %s, and shows it next', async (_label, action) => {
    const first = await identityLink(await backend.createPlayer({ nickname: 'Mira' }));
    const newer = await identityLink(await backend.createPlayer({ nickname: 'Noor' }));
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ nickname: 'Guest', isDefault: true }]);
    renderAt(`/join/${first}`, { tabs: true });
    expect(await found('Mira invited you to connect.')).toBeTruthy();
    // The newer link arrives while this invitation is on screen, and is kept for later.
    storage.setItem(PENDING_LINK_KEY, newer);
    await waitFor(() => expect(isInactive(button(action))).toBe(false), { timeout: 3000 });
    fireEvent.click(button(action));
    if (action === 'Connect') {
      expect(await found('Connected with Mira')).toBeTruthy();
      fireEvent.click(button('Close'));
    }
    expect(await found('Noor invited you to connect.')).toBeTruthy();
    expect(storage.getItem(PENDING_LINK_KEY)).toBe(newer);
  });

  it('declines with "Not now", which lets the invitation go for good', async () => {
    const token = await identityLink(await backend.createPlayer({ nickname: 'Mira' }));
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ nickname: 'Guest', isDefault: true }]);
    storage.setItem(PENDING_LINK_KEY, token);
    renderAt(`/join/${token}`);
    fireEvent.click(await screen.findByRole('button', { name: 'Not now' }, { timeout: 3000 }));
    expect(await found('home')).toBeTruthy();
    expect(storage.getItem(PENDING_LINK_KEY)).toBeNull();
    expect(await backend.control('GET', '/links/redemptions')).toEqual([]);
  });
});
