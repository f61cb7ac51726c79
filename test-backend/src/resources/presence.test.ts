import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

async function connected() {
  const ann = await harness.member('Ann');
  const bo = await harness.member('Bo');
  const connectionId = await harness.connect(ann, bo, ['ia', 'ib']);
  return { ann, bo, connectionId, a: ann.call, b: bo.call };
}

const here = { latitude: 52.52, longitude: 13.405, accuracyMeters: 8, source: 'Web', reason: 'open' };

describe('presence', () => {
  it('tells a member who is around only once it holds their position, and forgets it on delete', async () => {
    const { a, b, connectionId } = await connected();
    expect((await a('GET', 'presence/nearby')).body).toEqual({ items: [], active: false });
    expect((await a('POST', 'presence', here)).status).toBe(200);
    expect((await a('GET', 'presence/nearby')).body).toEqual({ items: [], active: true });
    await b('POST', 'presence', { ...here, latitude: 52.5201 });
    expect((await a('GET', 'presence/nearby')).body.items).toEqual([
      { playerId: expect.any(String), identity: { id: 'ib', nickname: 'Bo', imageUrl: null }, distanceBand: 'here', connectionId },
    ]);
    await b('DELETE', 'presence');
    expect((await a('GET', 'presence/nearby')).body.items).toEqual([]);
    expect((await a('POST', 'presence', { ...here, latitude: 91 })).status).toBe(400);
    expect((await a('POST', 'presence', { ...here, reason: 'timer' })).status).toBe(400);
  });

  it('shares an exact position or a rough area by the level the other side set', async () => {
    const { a, b, connectionId } = await connected();
    await b('POST', 'presence', { ...here, latitude: 52.52345, longitude: 13.40567 });
    expect((await a('GET', 'presence/shared')).body.items).toEqual([]);
    await b('POST', `connections/${connectionId}/sharing`, { location: 'Approximate' });
    expect((await a('GET', 'presence/shared')).body.items[0]).toMatchObject({ level: 'Approximate', accuracyMeters: null, areaRadiusMeters: 1000, latitude: 52.52 });
    await b('POST', `connections/${connectionId}/sharing`, { location: 'Precise' });
    expect((await a('GET', 'presence/shared')).body.items[0]).toMatchObject({ level: 'Precise', accuracyMeters: 8, areaRadiusMeters: null, latitude: 52.52345 });
  });
});

describe('meet requests', () => {
  it('runs ask, accept, positions both ways, record, end; positions go with the end', async () => {
    const { a, b, connectionId } = await connected();
    const asked = await a('POST', 'meet/requests', { connectionId });
    expect(asked.body).toMatchObject({ status: 'Pending', role: 'requester', other: { identity: { nickname: 'Bo' } }, mine: null, encounter: null, realLife: null });
    const id = asked.body.id as string;
    expect((await a('POST', 'meet/requests', { connectionId })).status).toBe(409);
    expect((await a('POST', `meet/requests/${id}/accept`)).status).toBe(409);
    expect((await b('POST', `meet/requests/${id}/position`, here)).status).toBe(409);
    expect((await b('POST', `meet/requests/${id}/accept`)).body).toMatchObject({ status: 'Accepted', role: 'target' });
    await a('POST', `meet/requests/${id}/position`, here);
    const seen = await b('POST', `meet/requests/${id}/position`, { ...here, latitude: 52.521 });
    expect(seen.body.theirs).toEqual({ latitude: 52.52, longitude: 13.405, accuracyMeters: 8 });
    expect(seen.body.distanceMeters).toBeCloseTo(111.2, 0);
    expect((await a('GET', 'meet/active')).body.items).toHaveLength(1);
    const encounter = await a('POST', 'encounters', { connectionId, type: 'RealWorld', source: 'MeetRequest' });
    expect((await b('GET', `meet/requests/${id}`)).body.encounter).toMatchObject({ id: encounter.body.id, myConfirmedUtc: null });
    const ended = await b('POST', `meet/requests/${id}/end`);
    expect(ended.body).toMatchObject({ status: 'Ended', mine: null, theirs: null, distanceMeters: null });
    expect((await a('GET', 'meet/active')).body.items).toEqual([]);
  });

  it('lets only the one asked decline, keeps strangers out, and follows the control to Expired', async () => {
    const { a, b, connectionId } = await connected();
    const stranger = (await harness.member('Eve')).call;
    const id = (await a('POST', 'meet/requests', { connectionId })).body.id as string;
    expect((await stranger('GET', `meet/requests/${id}`)).status).toBe(404);
    expect((await a('POST', `meet/requests/${id}/decline`)).status).toBe(409);
    expect((await b('POST', `meet/requests/${id}/decline`)).body).toMatchObject({ status: 'Declined' });
    const again = (await a('POST', 'meet/requests', { connectionId })).body.id as string;
    await harness.control('POST', `/meet/requests/${again}`, { status: 'Expired' });
    expect((await b('GET', `meet/requests/${again}`)).body.status).toBe('Expired');
  });

  it('ends a meet whose connection is blocked or removed: no more positions, and the blocked side finds none', async () => {
    const { a, b, connectionId } = await connected();
    const id = (await a('POST', 'meet/requests', { connectionId })).body.id as string;
    await b('POST', `meet/requests/${id}/accept`);
    await a('POST', `meet/requests/${id}/position`, here);
    expect((await a('POST', `connections/${connectionId}/block`)).status).toBe(204);

    // The blocked side learns no more than that there is no such meet.
    expect((await b('GET', `meet/requests/${id}`)).body).toMatchObject({ code: 'meet_not_found' });
    expect((await b('POST', `meet/requests/${id}/position`, here)).body).toMatchObject({ code: 'meet_not_found' });
    expect((await b('GET', 'meet/active')).body.items).toEqual([]);
    // The one who blocked sees it ended, with nobody's position kept.
    expect((await a('GET', `meet/requests/${id}`)).body).toMatchObject({ status: 'Ended', mine: null, theirs: null });
    expect((await a('POST', `meet/requests/${id}/position`, here)).status).toBe(409);
    expect((await a('GET', 'meet/active')).body.items).toEqual([]);

    // A removed connection ends its meet for both.
    const other = await connected();
    const open = (await other.a('POST', 'meet/requests', { connectionId: other.connectionId })).body.id as string;
    await other.b('POST', `connections/${other.connectionId}/remove`);
    expect((await other.a('GET', 'meet/active')).body.items).toEqual([]);
    expect((await other.b('POST', `meet/requests/${open}/accept`)).status).toBe(409);
  });

  it('keeps the place once both offered it, the rougher choice winning', async () => {
    const { a, b, connectionId } = await connected();
    const e = (await a('POST', 'encounters', { connectionId, type: 'RealWorld', source: 'MeetRequest' })).body.id as string;
    await b('POST', `encounters/${e}/confirm`);
    const offered = await a('POST', `encounters/${e}/place`, { latitude: 1, longitude: 2, precision: 'Precise' });
    expect(offered.body).toMatchObject({ myPlaceOffer: 'Precise', theirPlaceOffer: null });
    expect(offered.body.place).toBeUndefined();
    const kept = await b('POST', `encounters/${e}/place`, { latitude: 1, longitude: 2, precision: 'Coarse' });
    expect(kept.body).toMatchObject({ place: { precision: 'Coarse' }, theirPlaceOffer: 'Precise' });
  });
});

describe('map pages', () => {
  it('serves both pages as HTML and records the messages they post', async () => {
    for (const page of ['people', 'meet']) {
      const res = await fetch(`${harness.base()}/maps/${page}.html`);
      expect(res.headers.get('content-type')).toMatch(/^text\/html/);
      expect(await res.text()).toContain('event.source !== window.parent');
    }
    await fetch(`${harness.base()}/maps/messages`, {
      method: 'POST',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ page: 'meet', origin: 'http://127.0.0.1:1', data: '{"type":"op-meet"}' }),
    });
    expect(await (await harness.control('GET', '/maps/messages')).json()).toEqual([
      { page: 'meet', origin: 'http://127.0.0.1:1', data: '{"type":"op-meet"}', receivedUtc: expect.any(String) },
    ]);
  });
});
