import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

interface Engine {
  key: string;
  on: boolean;
  state: string;
  notifyLevel: string;
  notifyOwn: string | null;
  facetsOn: string[] | null;
  facetsOwn: string[] | null;
}

interface Settings {
  threshold: string;
  thresholdOwn: string | null;
  engines: Engine[];
}

async function member(nickname: string) {
  const player = (await (await harness.control('POST', '/players', { nickname })).json()) as { playerId: string; token: string };
  const [identity] = (await (await harness.control('PUT', `/players/${player.playerId}/identities`, [{ nickname }])).json()) as Array<{ id: string }>;
  const headers = { 'Content-Type': 'application/json', Authorization: `Bearer ${player.token}` };
  const load = async (scope: string, id?: string) => {
    const query = new URLSearchParams({ scope, ...(id ? { id } : {}) });
    return fetch(`${harness.base()}/api/mobile/orvantance/settings?${query}`, { headers });
  };
  const save = async (body: Record<string, unknown>) =>
    fetch(`${harness.base()}/api/mobile/orvantance/settings`, { method: 'PUT', headers, body: JSON.stringify(body) });
  return { ...player, identityId: identity?.id ?? '', load, save };
}

const separation = (settings: Settings) => settings.engines.find((e) => e.key === 'Separation') as Engine;

describe('matching settings per scope', () => {
  it('lets a membership fall back to its identity and the identity to the account; Inherit drops the own value', async () => {
    const rosa = await member('Rosa');
    const { id: circleId } = (await (
      await harness.control('POST', '/circles', { name: 'Choir', members: [{ playerId: rosa.playerId, identity: { id: rosa.identityId, nickname: 'Rosa' } }] })
    ).json()) as { id: string };
    const circle = (await (
      await fetch(`${harness.base()}/api/mobile/circles/${circleId}`, { headers: { Authorization: `Bearer ${rosa.token}` } })
    ).json()) as { myMembershipId: string };
    const account = { scopeKind: 'Member', scopeId: rosa.playerId };
    const identity = { scopeKind: 'Identity', scopeId: rosa.identityId };
    const membership = { scopeKind: 'CircleMembership', scopeId: circle.myMembershipId };

    expect((await rosa.save({ ...account, threshold: 'Perfect' })).status).toBe(200);
    expect((await rosa.save({ ...account, engines: [{ key: 'Separation', state: 'off' }] })).status).toBe(200);
    expect((await rosa.save({ ...identity, engines: [{ key: 'Separation', state: 'on', notifyLevel: 'Never', facets: 'Work' }] })).status).toBe(200);
    const inCircle = (await (await rosa.load('CircleMembership', circle.myMembershipId)).json()) as Settings;
    expect(inCircle).toMatchObject({ threshold: 'Perfect', thresholdOwn: null });
    expect(separation(inCircle)).toMatchObject({ on: true, state: 'inherit', notifyLevel: 'Never', notifyOwn: null, facetsOn: ['Work'], facetsOwn: null });

    const dropped = (await (
      await rosa.save({ ...identity, engines: [{ key: 'Separation', state: 'inherit', notifyLevel: 'Inherit', facets: 'Inherit' }] })
    ).json()) as Settings;
    expect(separation(dropped)).toMatchObject({ on: false, state: 'inherit', notifyOwn: null, notifyLevel: 'Quietly', facetsOn: null, facetsOwn: null });
    const nothing = (await (await rosa.save({ ...membership, engines: [{ key: 'Separation', state: 'on', facets: '' }] })).json()) as Settings;
    expect(separation(nothing)).toMatchObject({ on: true, state: 'on', facetsOn: [], facetsOwn: [] });
  });

  it.each([
    ['two changes at once', (m: { playerId: string }) => ({ scopeKind: 'Member', scopeId: m.playerId, threshold: 'Low', notifyLevel: 'Never' }), 400, 'one_change'],
    ['no change', (m: { playerId: string }) => ({ scopeKind: 'Member', scopeId: m.playerId }), 400, 'one_change'],
    ['an unknown level', (m: { playerId: string }) => ({ scopeKind: 'Member', scopeId: m.playerId, threshold: 'Huge' }), 400, 'invalid_field'],
    ['a facet the engine does not ask about', (m: { playerId: string }) => ({ scopeKind: 'Member', scopeId: m.playerId, engines: [{ key: 'Separation', state: 'on', facets: 'Chemistry' }] }), 400, 'invalid_field'],
    ['an engine that is not available yet', (m: { playerId: string }) => ({ scopeKind: 'Member', scopeId: m.playerId, engines: [{ key: 'Music', state: 'on' }] }), 409, 'engine_not_implemented'],
    ["another member's account", () => ({ scopeKind: 'Member', scopeId: 'someone-else', threshold: 'Low' }), 403, 'scope_not_yours'],
    ['an identity scope without id', () => ({ scopeKind: 'Identity', scopeId: '', threshold: 'Low' }), 400, 'missing_field'],
    ['a membership that is not there', () => ({ scopeKind: 'CircleMembership', scopeId: 'no-such', threshold: 'Low' }), 404, 'membership_not_found'],
    ['an unknown kind', () => ({ scopeKind: 'Planet', scopeId: 'x', threshold: 'Low' }), 400, 'invalid_field'],
  ])('refuses %s', async (_case, body, status, code) => {
    const rosa = await member('Rosa');
    const answer = await rosa.save(body(rosa));
    expect(answer.status).toBe(status);
    expect(await answer.json()).toMatchObject({ code });
  });

  it("refuses another member's identity", async () => {
    const [rosa, olu] = [await member('Rosa'), await member('Olu')];
    expect((await rosa.load('Identity', olu.identityId)).status).toBe(403);
    expect((await rosa.save({ scopeKind: 'Nearby', scopeId: olu.identityId, nearbyStrangers: true })).status).toBe(403);
  });

  it('holds a delayed save from the moment it arrives and answers it as it stood then', async () => {
    const rosa = await member('Rosa');
    const account = { scopeKind: 'Member', scopeId: rosa.playerId };
    await harness.control('POST', '/orvantance/delays', { call: 'save', field: 'threshold', ms: 200, times: 1 });
    const slow = rosa.save({ ...account, threshold: 'High' });
    await new Promise((resolve) => setTimeout(resolve, 50));
    const fast = (await (await rosa.save({ ...account, notifyLevel: 'Never' })).json()) as Settings & { notifyLevel: string };
    expect(fast).toMatchObject({ threshold: 'High', notifyLevel: 'Never' });
    const late = (await (await slow).json()) as Settings & { notifyLevel: string };
    expect(late).toMatchObject({ threshold: 'High', notifyLevel: 'Quietly' });
  });
});
