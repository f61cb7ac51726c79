import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

describe('a block', () => {
  it('stays with the member who made it: the blocked side can neither take it over nor lift it', async () => {
    const ann = await harness.member('Ann');
    const bo = await harness.member('Bo');
    const id = await harness.connect(ann, bo);
    expect((await ann.call('POST', `connections/${id}/block`)).status).toBe(204);

    expect((await bo.call('POST', `connections/${id}/block`)).status).toBe(204);
    expect((await bo.call('POST', `connections/${id}/remove`)).body).toMatchObject({ code: 'block_not_yours' });
    expect((await ann.call('GET', `connections/${id}`)).body).toMatchObject({ status: 'Blocked', blockedByMe: true });
    expect((await bo.call('GET', `connections/${id}`)).body).toMatchObject({ status: 'Blocked', blockedByMe: false });

    expect((await ann.call('POST', `connections/${id}/remove`)).status).toBe(204);
    expect((await bo.call('GET', 'connections')).body.items).toEqual([]);
  });

  it('hides the blocker from the blocked side: not among who is here, not to be chatted with, no meetings to see or confirm', async () => {
    const ann = await harness.member('Ann');
    const bo = await harness.member('Bo');
    const cy = await harness.member('Cy');
    const id = await harness.connect(ann, bo);
    const member = (m: typeof ann) => ({ playerId: m.playerId, identity: { id: `id-${m.nickname}`, nickname: m.nickname } });
    const { id: circle } = await harness.controlJson<{ id: string }>('POST', '/circles', { name: 'Rowers', type: 'Family', members: [member(ann), member(bo), member(cy)] });
    await harness.control('PUT', `/players/${bo.playerId}/combined`, [{ key: 'family', type: 'Family', circleIds: [circle] }]);
    const met = await bo.call('POST', 'encounters', { connectionId: id, type: 'RealWorld' });
    expect((await ann.call('POST', `connections/${id}/block`)).status).toBe(204);

    const names = async (m: typeof ann, path: string) => ((await m.call('GET', path)).body.items as Array<{ identity?: { nickname: string } }>).map((e) => e.identity?.nickname).sort();
    expect(await names(bo, `circles/${circle}/members`)).toEqual(['Bo', 'Cy']);
    expect(await names(bo, `circles/combined/members?type=Family`)).toEqual(['Cy']);
    // The blocker still sees whom they blocked, to remove them from a circle they run.
    expect(await names(ann, `circles/${circle}/members`)).toEqual(['Ann', 'Bo', 'Cy']);
    expect(await names(cy, `circles/${circle}/members`)).toEqual(['Ann', 'Bo', 'Cy']);

    // Neither side starts a chat with the other, and the blocked side learns no more than that the member is not there.
    expect((await bo.call('POST', `circles/${circle}/chat/${ann.playerId}`)).body).toMatchObject({ code: 'member_not_found' });
    expect((await ann.call('POST', `circles/${circle}/chat/${bo.playerId}`)).body).toMatchObject({ code: 'member_not_found' });
    expect((await bo.call('POST', `circles/${circle}/chat/${cy.playerId}`)).status).toBe(200);

    const seen = (await bo.call('GET', `connections/${id}/encounters`)).body;
    expect(seen.items).toEqual([]);
    expect(seen.trust).toMatchObject({ confirmedRealWorld: 0, pendingForThem: 0 });
    expect((await ann.call('GET', `connections/${id}/encounters`)).body.items).toHaveLength(1);
    for (const act of ['confirm', 'reject']) {
      expect((await ann.call('POST', `encounters/${met.body.id}/${act}`)).body).toMatchObject({ code: 'not_connected' });
      expect((await bo.call('POST', `encounters/${met.body.id}/${act}`)).body).toMatchObject({ code: 'encounter_not_found' });
    }
    expect((await ann.call('GET', 'connections')).body.items[0]).toMatchObject({ status: 'Blocked', encounters: { pendingForMe: 0 } });
  });

  it('introduces nobody in a circle to a member they blocked or were blocked by', async () => {
    const [ann, bo, cy, di] = await Promise.all(['Ann', 'Bo', 'Cy', 'Di'].map((n) => harness.member(n)));
    const members = [ann, bo, cy, di].map((m, i) => ({ playerId: m!.playerId, role: i === 0 ? 'Owner' : 'Member', identity: { id: `id-${m!.nickname}`, nickname: m!.nickname } }));
    const { id: circle } = await harness.controlJson<{ id: string }>('POST', '/circles', { name: 'Rowers', members });
    for (const m of [ann, bo, cy, di]) await m!.call('POST', `circles/${circle}/introductions/opt-in`, { optIn: true });
    const id = await harness.connect(ann!, bo!);
    await ann!.call('POST', `connections/${id}/block`);
    await ann!.call('PUT', `circles/${circle}/introductions`, { identityId: 'id-Ann', everyDays: 14, channel: 'Chat' });
    const state = (await ann!.call('POST', `circles/${circle}/introductions/run-now`)).body;
    expect(state.currentRound).toMatchObject({ pairingCount: 2, participantCount: 4 });
    const others = async (m: NonNullable<typeof ann>) => ((await m.call('GET', `circles/${circle}/introductions`)).body.mine.others as Array<{ playerId: string }>).map((o) => o.playerId);
    expect(await others(ann!)).not.toContain(bo!.playerId);
    expect(await others(bo!)).not.toContain(ann!.playerId);
  });
});

describe('the circles a connection lists', () => {
  it('are the circles both members are in, as their memberships stand at each answer', async () => {
    const [ann, bo, cy] = await Promise.all(['Ann', 'Bo', 'Cy'].map((n) => harness.member(n)));
    const member = (m: NonNullable<typeof ann>) => ({ playerId: m.playerId, identity: { id: `id-${m.nickname}`, nickname: m.nickname } });
    const circle = async (name: string, members: Array<NonNullable<typeof ann>>) =>
      (await harness.controlJson<{ id: string }>('POST', '/circles', { name, visibility: 'Public', members: members.map(member) })).id;
    const rowers = await circle('Rowers', [ann!, bo!, cy!]);
    const chess = await circle('Chess', [ann!, bo!]);
    await circle('Choir', [ann!, cy!]);
    const id = await harness.connect(ann!, bo!);
    const listed = async (m: NonNullable<typeof ann>) => {
      const [row] = (await m.call('GET', 'connections')).body.items as Array<{ sharedCircles: unknown }>;
      expect((await m.call('GET', `connections/${id}`)).body.sharedCircles).toEqual(row?.sharedCircles);
      return row?.sharedCircles;
    };
    expect(await listed(ann!)).toEqual([{ id: rowers, name: 'Rowers' }, { id: chess, name: 'Chess' }]);
    expect(await listed(bo!)).toEqual(await listed(ann!));

    expect((await bo!.call('POST', `circles/${chess}/leave`)).status).toBe(204);
    const bookClub = await circle('Book club', [ann!]);
    await bo!.call('POST', `circles/${bookClub}/join`, { identityId: 'id-Bo' });
    expect(await listed(ann!)).toEqual([{ id: rowers, name: 'Rowers' }, { id: bookClub, name: 'Book club' }]);

    // A meeting recorded at one of them is named after it.
    const met = await ann!.call('POST', 'encounters', { connectionId: id, type: 'RealWorld', circleId: rowers });
    expect(met.body).toMatchObject({ circleName: 'Rowers' });

    // The blocked side learns nothing of where the blocker still is.
    await ann!.call('POST', `connections/${id}/block`);
    expect(await listed(bo!)).toEqual([]);
    expect(await listed(ann!)).toHaveLength(2);
  });
});
