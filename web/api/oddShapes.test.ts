import { describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import { circleSample, connectionSample, engineSample, identitySample, introductionSample, matchSample, meetSample, sessionRecordSample, settingsSample, termSample } from '../test/readerSamples.ts';
import { revealItemText } from '../orvantance/matchRules.ts';
import { engineRowStatus } from '../orvantance/settingsRules.ts';
import { parseIdentityState } from '../state/identityState.ts';
import { instantOf } from './time.ts';
import { fetchCircle, fetchCombinedCircles, fetchSuggestedCircles, joinCircle, setCircleSharing, startCircleChat } from './circles.ts';
import { acceptConnection, fetchConnection } from './connections.ts';
import { acceptIntroduction, fetchIntroduction } from './introductions.ts';
import { acceptMeet, fetchMeet } from './meet.ts';
import { endTalkSession, fetchTalkSession, summariseTalkSession, talkHeartbeat } from './talk.ts';
import { answerOrvantance, fetchOrvantance, fetchOrvantanceSettings, fetchScopeTerms, saveScopeTerms } from './orvantance.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('./config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
const TOKEN = 'any-token';
const t = (key: string) => key;

async function circleWith(fields: Record<string, unknown>) {
  await backend.canned({ method: 'GET', path: '/api/mobile/circles/c-1', status: 200, body: { ...circleSample, ...fields } });
  return fetchCircle(TOKEN, 'c-1');
}

describe('a circle field of another type reads as missing, and the circle stays', () => {
  it.each([
    ['a record', { level: 'Precise' }],
    ['a number', 2],
    ['a text no level has', 'Everywhere'],
  ])('the location sharing level as %s is no level chosen', async (_what, location) => {
    const circle = await circleWith({ sharing: { ...circleSample.sharing, location } });
    expect(circle.sharing?.location ?? null).toBeNull();
    expect(circle.sharing?.myLevel).toBe('Everyone');
  });

  it('a membership id that is a record, and dates that are numbers', async () => {
    const circle = await circleWith({ myMembershipId: { id: 'm-1' }, endsAt: 917_000_000_000, joinedUtc: 917_000_000_000 });
    expect(circle.myMembershipId).toBeUndefined();
    expect(circle.endsAt ?? null).toBeNull();
    expect(circle.joinedUtc ?? null).toBeNull();
    expect(circle.name).toBe('Corner');
  });

  it.each([
    ['the text "false"', 'false'],
    ['null', null],
    ['a record', { on: false }],
  ])('the connecting flags and who may share as %s', async (_what, value) => {
    const circle = await circleWith({ connectingAvailable: value, allowConnecting: value, myAllowConnecting: value, sharingBy: value });
    expect(circle.connectingAvailable).toBeUndefined();
    expect(circle.allowConnecting).toBeUndefined();
    expect(circle.myAllowConnecting).toBeUndefined();
    expect(circle.sharingBy).toBeUndefined();
  });
});

describe('a timestamp that is no day of the calendar reads as none', () => {
  it.each(['0', '10', '-1', '1999', '2026-02-30', '2026-02-30T10:00:00', '0000-00-00', '2026-3-1', 'Mon, 02 Mar 2026 10:00:00 GMT'])('%j', async (stamp) => {
    const circle = await circleWith({ joinedUtc: stamp, endsAt: stamp, createdUtc: stamp });
    expect([circle.joinedUtc ?? null, circle.endsAt ?? null, circle.createdUtc]).toEqual([null, null, '']);
    expect(instantOf(stamp)).toBeNull();
  });

  it.each([
    ['2026-03-01T10:00:00', '2026-03-01T10:00:00.000Z'],
    ['2026-03-01T10:00:00.1234567', '2026-03-01T10:00:00.123Z'],
    ['2026-03-01T12:00:00+02:00', '2026-03-01T10:00:00.000Z'],
    ['2026-03-01', '2026-03-01T00:00:00.000Z'],
    ['9999-12-31T23:59:59Z', '9999-12-31T23:59:59.000Z'],
  ])('%j still reads as %s', async (stamp, iso) => {
    const circle = await circleWith({ joinedUtc: stamp });
    expect(instantOf(circle.joinedUtc)?.toISOString()).toBe(iso);
  });
});

describe("an answer about another record than the one asked about is none of that one's", () => {
  const M = '/api/mobile';
  it.each([
    ['a circle', 'GET', `${M}/circles/c-1`, { ...circleSample, id: 'c-2' }, () => fetchCircle(TOKEN, 'c-1')],
    ['a circle joined', 'POST', `${M}/circles/c-1/join`, { ...circleSample, id: 'c-2' }, () => joinCircle(TOKEN, 'c-1', 'i-1')],
    ['a circle shared', 'POST', `${M}/circles/c-1/sharing`, { ...circleSample, id: 'c-2' }, () => setCircleSharing(TOKEN, 'c-1', { visibility: 'Everyone' })],
    ['a connection', 'GET', `${M}/connections/k-1`, { ...connectionSample, id: 'k-2' }, () => fetchConnection(TOKEN, 'k-1')],
    ['a connection accepted', 'POST', `${M}/connections/k-1/accept`, { ...connectionSample, id: 'k-2' }, () => acceptConnection(TOKEN, 'k-1', 'i-1')],
    ['an introduction', 'GET', `${M}/introductions/in-1`, { ...introductionSample, id: 'in-2' }, () => fetchIntroduction(TOKEN, 'in-1')],
    ['an introduction accepted', 'POST', `${M}/introductions/in-1/accept`, { ...introductionSample, id: 'in-2' }, () => acceptIntroduction(TOKEN, 'in-1')],
    ['a match', 'GET', `${M}/orvantance/m-1`, { ...matchSample, id: 'm-2' }, () => fetchOrvantance({ token: TOKEN, id: 'm-1' })],
    ['a match answered', 'POST', `${M}/orvantance/m-1/answer`, { ...matchSample, id: 'm-2' }, () => answerOrvantance({ token: TOKEN, id: 'm-1', yes: true })],
    ['a meet request', 'GET', `${M}/meet/requests/mt-1`, { ...meetSample, id: 'mt-2' }, () => fetchMeet({ token: TOKEN, id: 'mt-1' })],
    ['a conversation record', 'GET', `${M}/talk/sessions/s-1`, { ...sessionRecordSample, id: 's-2' }, () => fetchTalkSession(TOKEN, 's-1')],
    ['a summary', 'POST', `${M}/talk/sessions/s-1/summary`, { ...sessionRecordSample, id: 's-2' }, () => summariseTalkSession(TOKEN, 's-1')],
    ['a heartbeat', 'POST', `${M}/talk/heartbeat`, { ...sessionRecordSample, id: 's-2' }, () => talkHeartbeat(TOKEN, { sessionId: 's-1', mode: 'Text', talkSeconds: 0 })],
  ] as const)('%s is an unreadable answer', async (_what, method, path, body, call) => {
    await backend.canned({ method, path, status: 200, body });
    await expect(call()).rejects.toMatchObject({ kind: 'parse' });
  });

  it('a meet action answered with another meet request is no meet record, so the screen fetches its own', async () => {
    await backend.canned({ method: 'POST', path: `${M}/meet/requests/mt-1/accept`, status: 200, body: { ...meetSample, id: 'mt-2' } });
    expect(await acceptMeet({ token: TOKEN, id: 'mt-1' })).toBeNull();
  });

  it('a conversation record answered without any id is the one asked about', async () => {
    await backend.canned({ method: 'POST', path: `${M}/talk/end`, status: 200, body: { ok: true, summary: 7 } });
    expect((await endTalkSession(TOKEN, 's-1')).id).toBe('s-1');
  });
});

describe('one odd entry in a list is left out, and the others show', () => {
  it('a combined group with one circle without its id and one that is no record', async () => {
    const group = (key: string, circles: unknown[]) => ({ key, type: 'Family', anchor: circleSample, circles, circleCount: circles.length, memberCount: 3 });
    await backend.canned({
      method: 'GET',
      path: '/api/mobile/circles/combined',
      status: 200,
      body: { items: [group('family', [{ ...circleSample, id: 'c-2' }, { ...circleSample, id: { n: 3 } }, 'c-9']), group('friends', [{ ...circleSample, id: 'c-3' }])] },
    });
    const groups = await fetchCombinedCircles(TOKEN);
    expect(groups.map((g) => g.key)).toEqual(['family', 'friends']);
    expect(groups[0]?.circles.map((c) => c.id)).toEqual(['c-2']);
  });

  it('a location-join suggestion whose circle has no id', async () => {
    const body = [
      { circle: circleSample, count: 2 },
      { circle: { ...circleSample, id: null }, count: 5 },
    ];
    await backend.canned({ method: 'GET', path: '/api/mobile/circles/suggested', status: 200, body });
    expect((await fetchSuggestedCircles(TOKEN)).map((s) => s.circle.id)).toEqual(['c-1']);
  });
});

describe('an answer whose fields go into an address', () => {
  it('fails a circle chat answered without the conversation it opens as unreadable', async () => {
    await backend.canned({ method: 'POST', path: '/api/mobile/circles/c-1/chat/p-2', status: 200, body: { ok: true } });
    await expect(startCircleChat(TOKEN, 'c-1', 'p-2')).rejects.toMatchObject({ kind: 'parse' });
  });
});

describe('matching answers', () => {
  const scope = { scopeKind: 'Member' as const, scopeId: 'p-1' };
  const terms = { token: TOKEN, scope, kind: 'Skill' as const, locale: 'en' };

  it.each([
    ['without a resolved list', { own: [termSample] }],
    ['with a resolved list that is no list', { resolved: { termId: 't-1' }, own: [termSample] }],
  ])('asks again for the list of a save answered %s', async (_what, body) => {
    await backend.canned({ method: 'PUT', path: '/api/mobile/orvantance/terms', status: 200, body });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/terms', status: 200, body: { resolved: [termSample], own: [termSample] } });
    const saved = await saveScopeTerms({ ...terms, entries: [{ termId: 't-1', mode: 'Add' }] });
    expect(saved.resolved.map((term) => term.termId)).toEqual(['t-1']);
  });

  it('lists scope terms by id, each once, and leaves out one with an empty id', async () => {
    const body = { resolved: [termSample, termSample, { ...termSample, termId: '' }, { ...termSample, termId: 't-2' }], own: [termSample, termSample] };
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/terms', status: 200, body });
    const read = await fetchScopeTerms(terms);
    expect(read.resolved.map((term) => term.termId)).toEqual(['t-1', 't-2']);
    expect(read.own.map((term) => term.termId)).toEqual(['t-1']);
  });

  it("lists a match's own identities by id, each once", async () => {
    const myIdentities = [identitySample, identitySample, { ...identitySample, id: '' }, { id: 'i-3', nickname: 'Work me' }];
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/m-1', status: 200, body: { ...matchSample, myIdentities } });
    const match = await fetchOrvantance({ token: TOKEN, id: 'm-1' });
    expect(match.myIdentities?.map((identity) => identity.id)).toEqual(['i-1', 'i-3']);
  });

  it('shows no reveal argument that is a record or a list', async () => {
    const items = [
      { kind: 'term', args: { termId: 't-1', name: { y: 2 }, highDirection: 'Need' } },
      { kind: 'note', args: { where: ['a', 'b'], level: 3, kept: 'yes' } },
    ];
    const reveal = [{ engine: 'Skills', facet: 'Work', direction: 'high', items }];
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/m-1', status: 200, body: { ...matchSample, reveal } });
    const match = await fetchOrvantance({ token: TOKEN, id: 'm-1' });
    const shown = (match.reveal?.[0]?.items ?? []).map((item) => revealItemText(item, 'high', new Map(), t));
    expect(shown).toEqual(['app.orvantance.reveal.term · app.orvantance.terms.Need', 'level: 3 · kept: yes']);
  });

  it("shows an engine on without a notification level that is no text", async () => {
    const body = { ...settingsSample, engines: [{ ...engineSample, on: true, notifyLevel: 7 }] };
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/settings', status: 200, body });
    const settings = await fetchOrvantanceSettings({ token: TOKEN, scope });
    expect(engineRowStatus(settings.engines[0]!, t).text).toBe('app.orvantance.stateOn');
  });
});

describe('stored values', () => {
  it('reads a stored identity whose name is no text with an empty name', () => {
    const stored = { identities: [{ id: 'i-1', name: 7, imageUrl: null, isDefault: true, createdAt: 1 }], selectedId: 'i-1', credentials: { email: null, hasPassword: false } };
    const state = parseIdentityState(JSON.stringify(stored));
    expect(state.identities.map((identity) => [identity.id, identity.name])).toEqual([['i-1', '']]);
    expect(state.selectedId).toBe('i-1');
  });
});
