import { describe, expect, it, vi } from 'vitest';
import { fetchCircleIntroductions, fetchIntroduction, runIntroductionsNow } from './introductions.ts';
import { useTestBackend } from '../test/testBackend.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('./config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);

describe('the introductions API', () => {
  it('reads broken lists in an answer as empty, and an answer that is no state as none', async () => {
    const player = await backend.createPlayer({ nickname: 'Ann' });
    await backend.canned({
      method: 'GET',
      path: '/api/mobile/circles/c%2F1/introductions',
      body: { optedIn: true, optedInCount: 2, mine: { id: 'x', status: 'Pending', others: 'Bo' }, plan: 'weekly', canManage: false, pastRounds: 'many' },
    });
    const state = await fetchCircleIntroductions(player.token, 'c/1');
    expect(state).toMatchObject({ mine: { id: 'x', others: [] }, plan: null, currentRound: null, pastRounds: [] });

    await backend.canned({ method: 'POST', path: '/api/mobile/circles/c1/introductions/run-now', status: 202, body: { queued: true } });
    expect(await runIntroductionsNow(player.token, 'c1')).toBeNull();

    await backend.canned({ method: 'GET', path: '/api/mobile/introductions/i1', body: { id: 'i1', others: [null, { playerId: 'p' }] } });
    expect((await fetchIntroduction(player.token, 'i1')).others).toEqual([{ playerId: 'p', identity: null, accepted: false }]);
  });
});
