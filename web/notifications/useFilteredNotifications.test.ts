import { act, renderHook, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import type { NotificationGroup } from './routing.ts';
import { useFilteredNotifications } from './useFilteredNotifications.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);

describe('useFilteredNotifications', () => {
  it("pages a group's kinds and drops the answer of a group no longer picked", async () => {
    const player = await backend.createPlayer();
    await backend.control('POST', `/players/${player.playerId}/notifications`, [
      ...Array.from({ length: 55 }, (_, i) => ({ id: `r${i}`, kind: 'MeetRequested' })),
      { id: 't1', kind: 'TalkChatDirect' },
    ]);
    const { result, rerender } = renderHook(({ group }) => useFilteredNotifications(group, player.token, 'en'), {
      initialProps: { group: 'realLife' as NotificationGroup | null },
    });
    await waitFor(() => expect(result.current.items).toHaveLength(50));
    await act(() => result.current.loadMore());
    expect(result.current.items).toHaveLength(55);
    expect(result.current.nextCursor).toBeNull();

    await backend.canned({
      method: 'GET',
      path: '/api/mobile/notifications',
      delay: 200,
      times: 1,
      body: { items: [{ id: 'late', kind: 'MeetRequested' }], nextCursor: null },
    });
    rerender({ group: 'connections' });
    await waitFor(async () => {
      const asked = (await backend.requests()).filter((call) => String(call.query.kinds ?? '').includes('ConnectionRequest'));
      expect(asked).toHaveLength(1);
    });
    rerender({ group: 'talk' });
    await waitFor(() => expect(result.current.items?.map((n) => n.id)).toEqual(['t1']));
    await new Promise((resolve) => setTimeout(resolve, 300));
    expect(result.current.items?.map((n) => n.id)).toEqual(['t1']);
  });
});
