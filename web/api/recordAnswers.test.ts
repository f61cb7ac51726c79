import { describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import {
  addCircleMember,
  fetchCircle,
  fetchCircleMembers,
  fetchCircleMutes,
  fetchCirclePreview,
  fetchCircles,
  fetchCombinedMembers,
  fetchSuggestedCircles,
  joinCircle,
  startCircleChat,
} from './circles.ts';
import { acceptConnection, fetchConnection, fetchConnectionEncounters, fetchConnections, setConnectionSharing } from './connections.ts';
import { createEncounter } from './encounters.ts';
import { fetchIdentities } from './identities.ts';
import { fetchCircleIntroductions, fetchMyIntroductions } from './introductions.ts';
import { fetchActiveMeets } from './meet.ts';
import { fetchNotifications } from './notifications.ts';
import { fetchOrvantances } from './orvantance.ts';
import { fetchTalkSession, fetchTalkSessions } from './talk.ts';
import { fetchNearby, fetchSharedLocations } from './presence.ts';
import { fetchHandshakes } from './proximity.ts';
import { fetchTerm, fetchTermChildren, fetchTermRoots, searchTerms } from './terms.ts';
import { redeemLink, resolveLink } from './links.ts';
import { fetchAccountStatus } from './players.ts';
import { fileReport } from './reports.ts';
import { page } from './query.ts';
import { key, shape, text } from './answer.ts';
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

  it('reads a suggestion whose count is no number as a count of none', async () => {
    const circle = { id: 'c1', name: 'Corner', type: 'Friends' };
    await backend.canned({ method: 'GET', path: '/api/mobile/circles/suggested', status: 200, body: [{ circle, count: { n: 3 } }, { circle, count: 4.7 }] });
    expect((await fetchSuggestedCircles(TOKEN)).map((entry) => entry.count)).toEqual([0, 4]);
  });
});

// Every list whose rows are opened, marked or keyed by an id reads its entries the same way.
type Listed = Array<Record<string, unknown>>;
const LISTS: Array<[string, string, string, (items: unknown[]) => unknown, () => Promise<Listed>]> = [
  ['notifications', '/api/mobile/notifications', 'id', (items) => ({ items }), async () => (await fetchNotifications(TOKEN, { locale: 'en' })).items as unknown as Listed],
  ['conversations', '/api/mobile/talk/sessions', 'id', (items) => ({ items }), async () => (await fetchTalkSessions(TOKEN)).items as unknown as Listed],
  ['matches', '/api/mobile/orvantance', 'id', (items) => ({ items }), async () => (await fetchOrvantances({ token: TOKEN })).items as unknown as Listed],
  ['circle members', '/api/mobile/circles/c1/members', 'playerId', (items) => ({ items }), async () => (await fetchCircleMembers(TOKEN, 'c1')).items as unknown as Listed],
  ['combined members', '/api/mobile/circles/combined/members', 'playerId', (items) => ({ items }), async () => (await fetchCombinedMembers(TOKEN, { type: 'Family' })).items as unknown as Listed],
  ['connections', '/api/mobile/connections', 'id', (items) => ({ items }), async () => (await fetchConnections(TOKEN)).items as unknown as Listed],
  ['circles', '/api/mobile/circles', 'id', (items) => ({ items }), async () => (await fetchCircles(TOKEN)).items as unknown as Listed],
  ['meetings of a connection', '/api/mobile/connections/k1/encounters', 'id', (items) => ({ items }), async () => (await fetchConnectionEncounters(TOKEN, 'k1')).items as unknown as Listed],
  ['introductions', '/api/mobile/introductions', 'id', (items) => ({ items }), async () => (await fetchMyIntroductions(TOKEN)) as unknown as Listed],
  ['identities', '/api/mobile/identities', 'id', (items) => items, async () => (await fetchIdentities(TOKEN)) as unknown as Listed],
  ['circle mutes', '/api/mobile/circles/c1/mutes', 'id', (items) => items, async () => (await fetchCircleMutes(TOKEN, 'c1')) as unknown as Listed],
  ['active meet requests', '/api/mobile/meet/active', 'id', (items) => ({ items }), async () => (await fetchActiveMeets({ token: TOKEN })) as unknown as Listed],
  ['people nearby', '/api/mobile/presence/nearby', 'playerId', (items) => ({ items }), async () => (await fetchNearby({ token: TOKEN })).items as unknown as Listed],
  ['shared locations', '/api/mobile/presence/shared', 'playerId', (items) => ({ items }), async () => (await fetchSharedLocations({ token: TOKEN })) as unknown as Listed],
  ['proximity handshakes', '/api/mobile/proximity/handshakes', 'handshakeId', (items) => items, async () => (await fetchHandshakes({ token: TOKEN })) as unknown as Listed],
  ['top terms', '/api/mobile/terms/roots', 'id', (items) => items, async () => (await fetchTermRoots({ token: TOKEN, kind: 'Interest', locale: 'en' })) as unknown as Listed],
  ['a term\'s children', '/api/mobile/terms/t1/children', 'id', (items) => items, async () => (await fetchTermChildren({ token: TOKEN, id: 't1', locale: 'en' })) as unknown as Listed],
  ['found terms', '/api/mobile/terms/search', 'id', (items) => items, async () => (await searchTerms({ token: TOKEN, kind: 'Interest', q: 'mu', locale: 'en' })) as unknown as Listed],
];

describe('a list of records with an id', () => {
  it.each(LISTS)('lists %s by id, each once, leaving out entries without one', async (_name, path, key, wrap, call) => {
    const entry = (id: unknown, extra: Record<string, unknown> = {}) => ({ [key]: id, role: 'requester', nickname: 'N', ...extra });
    const items = [entry('a', { title: 'first' }), 'a', null, [entry('x')], 7, entry(''), entry(3), { title: 'no id' }, entry('a', { title: 'again' }), entry('b')];
    await backend.canned({ method: 'GET', path, status: 200, body: wrap(items), times: 1 });
    const listed = await call();
    expect(listed.map((item) => item[key])).toEqual(['a', 'b']);
    // The first of a repeated id is the one kept.
    if (key === 'id' && 'title' in (listed[0] ?? {})) expect(listed[0]?.title).toBe('first');
  });

  it.each(LISTS)('reads an answer without a list as %s without entries', async (_name, path, _key, wrap, call) => {
    for (const body of [wrap({ 0: { id: 'a' } } as unknown as unknown[]), { items: 'a' }, null]) {
      await backend.canned({ method: 'GET', path, status: 200, body, times: 1 });
      expect(await call()).toEqual([]);
    }
  });

  // The lists inside one record whose rows are keyed by an id.
  it.each<[string, string, string, string, () => Promise<Listed>]>([
    ['a conversation record\'s participants', '/api/mobile/talk/sessions/r1', 'participants', 'playerId', async () => (await fetchTalkSession(TOKEN, 'r1')).participants as unknown as Listed],
    ['a conversation record\'s recordings', '/api/mobile/talk/sessions/r1', 'recordings', 'id', async () => ((await fetchTalkSession(TOKEN, 'r1')).recordings ?? []) as unknown as Listed],
    ['a term\'s names', '/api/mobile/terms/t1', 'names', 'id', async () => (await fetchTerm({ token: TOKEN, id: 't1', locale: 'en' })).names as unknown as Listed],
    ['a circle\'s past introduction rounds', '/api/mobile/circles/c1/introductions', 'pastRounds', 'id', async () => (await fetchCircleIntroductions(TOKEN, 'c1')).pastRounds as unknown as Listed],
  ])('lists %s by id, each once, leaving out entries without one', async (_name, path, field, key, call) => {
    const entry = (id: unknown) => ({ [key]: id, name: 'N' });
    const items = [entry('a'), null, 'a', entry(''), entry(4), { name: 'no id' }, entry('a'), entry('b')];
    await backend.canned({ method: 'GET', path, status: 200, body: { id: 'r1', kind: 'Interest', startedUtc: '2026-01-01T00:00:00Z', [field]: items }, times: 1 });
    expect((await call()).map((item) => item[key])).toEqual(['a', 'b']);
  });

  it('takes a cursor only when it is a text', () => {
    const cursor = (nextCursor: unknown) => page(shape({ id: key(text) }))({ items: [], nextCursor }).nextCursor;
    expect([cursor('c-2'), cursor(''), cursor(5), cursor({ after: 'x' }), cursor(null)]).toEqual(['c-2', null, null, null, null]);
  });
});
