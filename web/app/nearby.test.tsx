import { fireEvent, render, screen } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n/index.ts';
import NearbyScreen from './nearby.tsx';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';

const presence = vi.hoisted(() => ({ current: {} as Record<string, unknown> }));
vi.mock('../presence/presence.tsx', async (original) => ({
  ...(await original<typeof import('../presence/presence.tsx')>()),
  usePresence: () => presence.current,
}));
vi.mock('../state/auth.tsx', () => ({ useAuth: () => ({ token: null }) }));
vi.mock('../state/identity.tsx', () => ({ useIdentity: () => ({ selected: { id: 'ia', name: 'Ann' } }) }));
vi.mock('../notifications/RecentNotifications.tsx', () => ({ RecentNotifications: () => null }));
vi.mock('../presence/NearbyOrvantance.tsx', () => ({ NearbyOrvantance: () => <p>nearby matching</p> }));

const ANN = { id: 'ia', name: 'Ann', imageUrl: null, isDefault: true, proximityEnabled: true, createdAt: 0 };

function showNearby() {
  const router = createTestRouter(
    [
      { path: '/nearby', Component: NearbyScreen },
      { path: '/connection/:id', Component: () => <p>connection screen</p> },
    ],
    { initialEntries: ['/nearby'] },
  );
  render(
    <I18nProvider>
      <TestRouterProvider router={router} />
    </I18nProvider>,
  );
  return router;
}

beforeEach(() => {
  presence.current = {
    enabledIdentity: ANN,
    permission: 'foreground',
    nearby: [],
    nearbyActive: true,
    refreshing: false,
    error: null,
    reportNow: vi.fn(async () => undefined),
    refreshNearby: vi.fn(async () => undefined),
    enable: vi.fn(async () => true),
    disable: vi.fn(async () => false),
  };
});

describe('the nearby screen', { timeout: 20_000 }, () => {
  it('opens a connection from its row; someone from a circle says so and opens nothing', async () => {
    presence.current.nearby = [
      { playerId: 'p1', identity: { id: 'i1', nickname: 'Bo', imageUrl: null }, distanceBand: 'here', connectionId: 'c1' },
      { playerId: 'p2', identity: null, distanceBand: 'near', connectionId: null },
    ];
    const router = showNearby();
    await screen.findByText('Right here');
    expect(screen.getByText('Member').closest('button')).toBeNull();
    expect(screen.getByText(/· from a circle/)).toBeTruthy();
    fireEvent.click(screen.getByText('Bo'));
    await screen.findByText('connection screen');
    expect(router.state.location.pathname).toBe('/connection/c1');
  });

  it('keeps showing the switch on, with the failure, when switching off did not go through', async () => {
    const view = showNearby();
    fireEvent.click(await screen.findByRole('switch', { name: 'Findable nearby' }));
    expect(presence.current.disable).toHaveBeenCalledWith('ia');
    presence.current = { ...presence.current, error: 'Down for a moment.' };
    view.navigate('/nearby', { replace: true });
    await screen.findByText('Down for a moment.');
    expect(screen.getByRole('switch', { name: 'Findable nearby' }).getAttribute('aria-checked')).toBe('true');
    expect(screen.queryByText('Off. Nothing is collected while it is off.')).toBeNull();
    expect(screen.getByText('On, as Ann. People you know can see you are in the area, and you see them.')).toBeTruthy();
  });

  it('says when location is refused, and looks again on request', async () => {
    presence.current = { ...presence.current, permission: 'denied', nearbyActive: false };
    showNearby();
    await screen.findByText('Location is off for Orvantance Pellit in Settings.');
    expect(screen.getByText('Waiting for your first position.')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Look again' }));
    await vi.waitFor(() => expect(presence.current.refreshNearby).toHaveBeenCalled());
    expect(presence.current.reportNow).toHaveBeenCalledWith('manual');
  });

  it('waits for no first position on a computer without a location service', async () => {
    presence.current = { ...presence.current, nearbyActive: false, error: 'errors.locationUnavailable' };
    showNearby();
    await screen.findByText('This computer has no location service, so your position cannot be read.');
    expect(screen.queryByText('Waiting for your first position.')).toBeNull();
  });
});
