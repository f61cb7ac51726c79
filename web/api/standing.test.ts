import { beforeEach, describe, expect, it, vi } from 'vitest';
import { clearStanding, getAccountStanding, noteRefusal } from '../state/standing.ts';
import { request } from './request.ts';
import type { Ban } from './ban.ts';
import { appealBan, fetchStanding, withdrawAppeal } from './standing.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('./config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);

const BAN: Ban = { id: 'ban-3', reason: 'Harassment', bannedUtc: '2030-01-01T00:00:00', permanent: false, appealable: true };

let player: TestPlayer;

beforeEach(async () => {
  clearStanding();
  player = await backend.createPlayer();
  await backend.control('PUT', `/players/${player.playerId}/standing`, { kind: 'suspended', ban: BAN });
  // As the client learns of a suspension: a refused call.
  noteRefusal(403, 'account_suspended', { ban: BAN });
});

const shownBan = () => {
  const standing = getAccountStanding();
  return standing?.kind === 'suspended' ? standing.ban : null;
};

describe('standing calls', () => {
  it('answer with the updated ban and leave the suspension standing', async () => {
    const appealed = await appealBan(player.token, 'ban-3', 'Not me', 'de');
    expect(appealed?.appeal).toMatchObject({ text: 'Not me' });
    expect(shownBan()).toEqual(BAN);
    const withdrawn = await withdrawAppeal(player.token, 'ban-3');
    expect(withdrawn?.appeal).toBeUndefined();
    expect((await fetchStanding(player.token)).standing).toBe('suspended');
    expect(getAccountStanding()?.kind).toBe('suspended');
    const calls = await backend.requests();
    expect(calls.map((c) => [c.method, c.path])).toEqual([
      ['POST', '/api/mobile/standing/appeal'],
      ['DELETE', '/api/mobile/standing/appeal/ban-3'],
      ['GET', '/api/mobile/standing'],
    ]);
    expect(calls[0]?.body).toEqual({ banId: 'ban-3', text: 'Not me', locale: 'de' });
  });

  it('give no ban for an answer that is no valid ban', async () => {
    await backend.canned({ method: 'POST', path: '/api/mobile/standing/appeal', status: 200, body: { id: 'ban-3', permanent: 'no' } });
    expect(await appealBan(player.token, 'ban-3', 'Not me', 'en')).toBeNull();
    expect(getAccountStanding()?.kind).toBe('suspended');
  });

  it('fail as the backend refuses them, and a second appeal is refused', async () => {
    await appealBan(player.token, 'ban-3', 'Not me', 'en');
    await expect(appealBan(player.token, 'ban-3', 'Again', 'en')).rejects.toMatchObject({ status: 409, code: 'appeal_exists' });
    await expect(withdrawAppeal(player.token, 'ban-9')).rejects.toMatchObject({ status: 404, code: 'ban_not_found' });
    expect(getAccountStanding()?.kind).toBe('suspended');
  });

  it('differ from every other call, whose success clears the standing', async () => {
    await backend.control('PUT', `/players/${player.playerId}/standing`, { kind: 'good' });
    await backend.canned({ method: 'GET', path: '/api/mobile/thing', status: 200, body: {} });
    await request('/api/mobile/thing', { token: player.token });
    expect(getAccountStanding()).toBeNull();
  });
});
