import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

async function member(nickname: string) {
  const player = (await (await harness.control('POST', '/players', { nickname })).json()) as { playerId: string; token: string };
  const [identity] = (await (await harness.control('PUT', `/players/${player.playerId}/identities`, [{ nickname }])).json()) as Array<{ id: string }>;
  const call = (method: string, path: string, body?: unknown) =>
    fetch(`${harness.base()}/api/mobile${path}`, {
      method,
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${player.token}` },
      ...(body === undefined ? {} : { body: JSON.stringify(body) }),
    });
  return { ...player, identityId: identity?.id ?? '', call };
}

async function term(kind: string, name: string, parentIds: string[] = [], names: Array<{ name: string; locale: string }> = []): Promise<string> {
  return ((await (await harness.control('POST', '/terms', { kind, names: [{ name, locale: 'en' }, ...names], parentIds })).json()) as { id: string }).id;
}

describe('the vocabulary', () => {
  it('searches names in every locale and answers the name of the asked one', async () => {
    const rosa = await member('Rosa');
    await term('Skill', 'Cooking', [], [{ name: 'Cozinhar', locale: 'pt' }]);
    await term('Interest', 'Cooking shows');
    const found = (await (await rosa.call('GET', '/terms/search?kind=Skill&q=cozi&locale=pt-BR')).json()) as Array<Record<string, unknown>>;
    expect(found).toEqual([expect.objectContaining({ name: 'Cozinhar', englishName: 'Cooking', memberCount: 0 })]);
    expect(await (await rosa.call('GET', '/terms/search?kind=Skill&q=c&locale=en')).json()).toEqual([]);
  });

  it('refuses a link that would put a term below itself', async () => {
    const rosa = await member('Rosa');
    const crafts = await term('Skill', 'Crafts');
    const wood = await term('Skill', 'Woodwork', [crafts]);
    const carving = await term('Skill', 'Carving', [wood]);
    expect((await rosa.call('POST', `/terms/${crafts}/parents`, { termId: carving })).status).toBe(409);
    expect((await rosa.call('POST', `/terms/${crafts}/children`, { termId: crafts })).status).toBe(400);
    const chess = await term('Interest', 'Chess');
    expect((await rosa.call('POST', `/terms/${crafts}/children`, { termId: chess })).status).toBe(400);
  });

  it('takes a report only with a known reason and as one of the caller own identities', async () => {
    const rosa = await member('Rosa');
    const other = await member('Tom');
    const crafts = await term('Skill', 'Crafts');
    expect((await rosa.call('POST', `/terms/${crafts}/report`, { reason: 'Boring', locale: 'en' })).status).toBe(400);
    expect((await rosa.call('POST', `/terms/${crafts}/report`, { reason: 'Other', reporterIdentityId: other.identityId, locale: 'en' })).status).toBe(403);
    expect((await rosa.call('POST', `/terms/${crafts}/report`, { reason: 'Other', reporterIdentityId: rosa.identityId, locale: 'en' })).status).toBe(204);
    expect(await (await harness.control('GET', '/terms/reports')).json()).toHaveLength(1);
  });
});

describe('scope lists', () => {
  it('shows the account entries as inherited in an identity, hides a removed one there only, and saves all or nothing', async () => {
    const rosa = await member('Rosa');
    const crafts = await term('Skill', 'Crafts');
    const wood = await term('Skill', 'Woodwork', [crafts]);
    const account = { scopeKind: 'Member', scopeId: rosa.playerId, kind: 'Skill', locale: 'en' };
    const identity = { ...account, scopeKind: 'Identity', scopeId: rosa.identityId };
    const list = async (scope: typeof account) =>
      ((await (await rosa.call('GET', `/orvantance/terms?${new URLSearchParams(scope)}`)).json()) as { resolved: Array<Record<string, unknown>> }).resolved;

    await rosa.call('PUT', '/orvantance/terms', { ...account, entries: [{ termId: crafts, mode: 'Add' }, { termId: wood, mode: 'Add', direction: 'Need' }] });
    expect(await list(identity)).toEqual([
      expect.objectContaining({ termId: crafts, inherited: true, direction: 'Both', ancestors: [], sharedCount: 1 }),
      expect.objectContaining({ termId: wood, inherited: true, direction: 'Need', ancestors: [crafts] }),
    ]);

    await rosa.call('PUT', '/orvantance/terms', { ...identity, entries: [{ termId: crafts, mode: 'Remove' }, { termId: wood, mode: 'Add', direction: 'Offer' }] });
    expect((await list(identity)).map((e) => [e.termId, e.inherited, e.direction])).toEqual([[wood, false, 'Offer']]);
    expect((await list(account)).map((e) => e.termId)).toEqual([crafts, wood]);

    const refused = await rosa.call('PUT', '/orvantance/terms', { ...account, entries: [{ termId: crafts, mode: 'Remove' }, { termId: wood, mode: 'Add', direction: 'Sideways' }] });
    expect(refused.status).toBe(400);
    expect((await list(account)).map((e) => e.termId)).toEqual([crafts, wood]);
  });
});

describe('matches', () => {
  it('connects two yeses, reveals once both asked, and refuses what does not fit the state', async () => {
    const ann = await member('Ann');
    const bo = await member('Bo');
    const { id } = (await (await harness.control('POST', '/orvantance/matches', { playerIds: [ann.playerId, bo.playerId], reveal: [{ engine: 'Skills', items: [] }] })).json()) as { id: string };
    expect((await ann.call('POST', `/orvantance/${id}/reveal`)).status).toBe(409);
    expect((await ann.call('POST', `/orvantance/${id}/answer`, { yes: true, identityIds: [bo.identityId] })).status).toBe(403);
    expect((await ann.call('POST', `/orvantance/${id}/answer`, { yes: true, identityIds: [ann.identityId] })).status).toBe(200);
    expect((await ann.call('POST', `/orvantance/${id}/answer`, { yes: true })).status).toBe(409);
    const connected = (await (await bo.call('POST', `/orvantance/${id}/answer`, { yes: true, allIdentities: true })).json()) as Record<string, unknown>;
    expect(connected).toMatchObject({ state: 'Connected', other: { id: ann.identityId }, revealed: false, reveal: null });
    expect(typeof connected.connectionId).toBe('string');
    await ann.call('POST', `/orvantance/${id}/reveal`);
    const revealed = (await (await bo.call('POST', `/orvantance/${id}/reveal`)).json()) as Record<string, unknown>;
    expect(revealed).toMatchObject({ revealed: true, revealedByMe: true, reveal: [{ engine: 'Skills' }] });
    const stranger = await member('Cy');
    expect((await stranger.call('GET', `/orvantance/${id}`)).status).toBe(404);
  });
});
