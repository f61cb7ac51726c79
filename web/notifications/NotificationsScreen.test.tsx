import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import NotificationsScreen from '../app/(tabs)/(connect)/notifications.tsx';
import { I18nProvider } from '../i18n/index.ts';
import { NotificationsProvider } from './notifications.tsx';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';
import { pressShowMore } from '../test/showMore.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
const session = vi.hoisted(() => ({ current: { status: 'signedIn', playerId: null as string | null, token: null as string | null } }));
vi.mock('../state/auth.tsx', () => ({ useAuth: () => session.current }));

const backend = useTestBackend(target);

const pause = (ms: number) => act(() => new Promise((resolve) => setTimeout(resolve, ms)));

async function withNotification(): Promise<TestPlayer> {
  const player = await backend.createPlayer({ nickname: 'alice' });
  await backend.control('POST', `/players/${player.playerId}/notifications`, [
    { kind: 'ConnectionAccepted', title: 'Bea accepted', category: 'connections', data: { connectionId: 'conn-1' } },
  ]);
  session.current = { status: 'signedIn', playerId: player.playerId, token: player.token };
  return player;
}

function show() {
  const router = createTestRouter(
    [
      { path: '/notifications', Component: NotificationsScreen },
      { path: '/connection/:id', element: <p>connection screen</p> },
      { path: '/circles', element: <p>circles tab</p> },
    ],
    { initialEntries: ['/notifications'] },
  );
  render(
    <I18nProvider>
      <NotificationsProvider>
        <TestRouterProvider router={router} />
      </NotificationsProvider>
    </I18nProvider>,
  );
  return router;
}

describe('notifications screen', () => {
  it('opens a notification once its mark has answered', async () => {
    await withNotification();
    const router = show();
    fireEvent.click(await screen.findByRole('button', { name: /Bea accepted/ }));
    await screen.findByText('connection screen');
    expect(router.state.location.pathname).toBe('/connection/conn-1');
  });

  it('a mark that answers after the member went elsewhere does not take them to the notification', async () => {
    await withNotification();
    const router = show();
    const row = await screen.findByRole('button', { name: /Bea accepted/ });
    await backend.canned({ method: 'POST', path: '/api/mobile/notifications/read', status: 200, body: { unread: 0, unreadRealLife: 0 }, delay: 400, times: 1 });
    fireEvent.click(row);
    await pause(100);
    await act(() => router.navigate('/circles'));
    await pause(700);
    expect(router.state.location.pathname).toBe('/circles');
    expect(screen.queryByText('connection screen')).toBeNull();
  });

  it('lists a notification once, and none that has no id to open or mark it by', async () => {
    await withNotification();
    await backend.canned({
      method: 'GET',
      path: '/api/mobile/notifications',
      body: {
        items: [{ id: 'n1', kind: 'CircleAdded', title: 'First' }, { kind: 'CircleAdded', title: 'Without id' }, 'junk', null, { id: 'n1', kind: 'CircleAdded', title: 'First again' }, { id: 'n2', kind: 'CircleAdded', title: 'Second' }],
        nextCursor: null,
        unread: 2,
        unreadRealLife: 0,
      },
    });
    show();
    await screen.findByText('Second');
    expect(screen.getAllByRole('button', { name: /First|Second|Without id/ }).map((row) => row.textContent?.replace(/\s+/g, ' ').trim().split(' ')[0])).toEqual(['First', 'Second']);
  });

  it('shows one page of rows at a time however many the backend sends, and cuts long texts', async () => {
    await withNotification();
    const items = Array.from({ length: 2000 }, (_, i) => ({ id: `n${i}`, kind: 'CircleAdded', title: `Row ${i}`, category: 'connections' }));
    items[0] = { ...items[0], title: 'T'.repeat(200_000), body: 'B'.repeat(200_000) } as (typeof items)[number];
    await backend.canned({ method: 'GET', path: '/api/mobile/notifications', body: { items, nextCursor: 'more', unread: 2000, unreadRealLife: 0 } });
    show();
    await screen.findByText('Row 1');
    const rows = () => document.querySelectorAll('button[data-unread]');
    expect(rows()).toHaveLength(50);
    const [title, body] = Array.from(rows()[0]?.querySelectorAll('bdi') ?? []).map((el) => el.textContent ?? '');
    expect([title?.length, body?.length]).toEqual([300, 4000]);

    // The rows already here come first; only then is the backend asked for more.
    pressShowMore();
    await screen.findByText('Row 99');
    expect(rows()).toHaveLength(100);
    const pages = () => backend.requests().then((calls) => calls.filter((c) => c.path === '/api/mobile/notifications' && c.query.after !== undefined));
    expect(await pages()).toEqual([]);

    fireEvent.click(screen.getByRole('radio', { name: 'Connections' }));
    await screen.findByText('Row 1');
    expect(rows()).toHaveLength(50);
  });
});
