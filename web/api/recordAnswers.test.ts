import { describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import { addCircleMember, fetchCircle, fetchCirclePreview, fetchSuggestedCircles, joinCircle, startCircleChat } from './circles.ts';
import { acceptConnection, fetchConnection, setConnectionSharing } from './connections.ts';
import { createEncounter } from './encounters.ts';
import { redeemLink, resolveLink } from './links.ts';
import { fetchAccountStatus } from './players.ts';
import { fileReport } from './reports.ts';
import { ApiError } from './request.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('./config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
const TOKEN = 'any-token';
const JOIN = 'Join_token_000000000000';

// Every call whose answer is one record: an answer without one is unreadable, whatever the mapper.
const CALLS: Array<[string, string, string, () => Promise<unknown>]> = [
  ['fetchCircle', 'GET', '/api/mobile/circles/c1', () => fetchCircle(TOKEN, 'c1')],
  ['joinCircle', 'POST', '/api/mobile/circles/c1/join', () => joinCircle(TOKEN, 'c1', 'i1')],
  ['fetchCirclePreview', 'GET', '/api/mobile/circles/c1/preview', () => fetchCirclePreview('c1')],
  ['addCircleMember', 'POST', '/api/mobile/circles/c1/members', () => addCircleMember(TOKEN, 'c1', 'p1')],
  ['startCircleChat', 'POST', '/api/mobile/circles/c1/chat/p1', () => startCircleChat(TOKEN, 'c1', 'p1')],
  ['fetchConnection', 'GET', '/api/mobile/connections/k1', () => fetchConnection(TOKEN, 'k1')],
  ['acceptConnection', 'POST', '/api/mobile/connections/k1/accept', () => acceptConnection(TOKEN, 'k1', 'i1')],
  ['setConnectionSharing', 'POST', '/api/mobile/connections/k1/sharing', () => setConnectionSharing(TOKEN, 'k1', { identityId: null, location: 'None' })],
  ['createEncounter', 'POST', '/api/mobile/encounters', () => createEncounter(TOKEN, { connectionId: 'k1', type: 'RealWorld', circleId: null })],
  ['fileReport', 'POST', '/api/mobile/reports', () => fileReport(TOKEN, { connectionId: 'k1', identityId: null, reason: 'Other', potentiallyCriminal: false, locale: 'en' })],
  ['resolveLink', 'GET', `/api/mobile/links/resolve/${JOIN}`, () => resolveLink(JOIN)],
  ['redeemLink', 'POST', `/api/mobile/links/${JOIN}/redeem`, () => redeemLink(TOKEN, JOIN, 'i1')],
  ['fetchAccountStatus', 'GET', '/api/mobile/status', () => fetchAccountStatus(TOKEN)],
];

describe('an answer without the record a call expects', () => {
  it.each(CALLS)('fails %s as unreadable for an empty 2xx body, null and a list', async (_name, method, path, call) => {
    for (const reply of [{ status: 204 }, { status: 200, body: null }, { status: 200, body: [] }]) {
      await backend.canned({ method, path, ...reply, times: 1 });
      const error = await call().then(
        () => new Error(`${JSON.stringify(reply)} was taken as an answer`),
        (e: unknown) => e,
      );
      expect(error).toBeInstanceOf(ApiError);
      expect(error).toMatchObject({ kind: 'parse' });
    }
  });

  it('fails a list whose entry is no record as unreadable', async () => {
    await backend.canned({ method: 'GET', path: '/api/mobile/circles/suggested', status: 200, body: [{ count: 2 }] });
    await expect(fetchSuggestedCircles(TOKEN)).rejects.toMatchObject({ kind: 'parse' });
  });
});
