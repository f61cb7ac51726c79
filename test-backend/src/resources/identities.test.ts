import { beforeEach, describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

const { call, controlJson: control } = harness;

type Player = { playerId: string; token: string };
const player = (nickname: string) => control<Player>('POST', '/players', { nickname });

let ada: Player;
let bob: Player;
let carol: Player;

beforeEach(async () => {
  [ada, bob, carol] = [await player('Ada'), await player('Bob'), await player('Carol')];
  await control('PUT', `/players/${ada.playerId}/identities`, [
    { id: 'ada-home', nickname: 'Ada at home', isDefault: true },
    { id: 'ada-work', nickname: 'Ada at work', imageUrl: 'https://media.test/ada-work.png' },
  ]);
  await control('PUT', `/players/${bob.playerId}/identities`, [{ id: 'bob-1', nickname: 'Bob', isDefault: true }]);
  await control('POST', '/circles', { id: 'rowers', name: 'Rowers', type: 'Community', members: [{ playerId: ada.playerId }, { playerId: carol.playerId }] });
  await control('POST', '/circles', { id: 'open', name: 'Open', visibility: 'Public' });
});

/** Every call that acts as an identity, as Ada, with the identity given. */
async function actsAs(identityId: string): Promise<Array<[string, number, unknown]>> {
  const link = await control<{ token: string }>('POST', '/links', { playerId: carol.playerId, target: 'identity', identityId: 'carol-1' });
  const pending = await control<{ id: string }>('POST', '/connections', {
    playerId: carol.playerId,
    otherPlayerId: ada.playerId,
    status: 'Pending',
  });
  const calls: Array<[string, string, string, unknown]> = [
    ['issue a link', 'POST', '/api/mobile/links', { target: 'identity', identityId }],
    ['redeem a link', 'POST', `/api/mobile/links/${link.token}/redeem`, { identityId }],
    ['ask for a connection', 'POST', '/api/mobile/connections/request', { targetPlayerId: bob.playerId, identityId }],
    ['accept a connection', 'POST', `/api/mobile/connections/${pending.id}/accept`, { identityId }],
    ['join a circle', 'POST', '/api/mobile/circles/open/join', { identityId }],
    ['confirm a location join', 'POST', '/api/mobile/circles/open/confirm-location-join', { identityId }],
    ['create a circle', 'POST', '/api/mobile/circles', { name: 'Mine', type: 'Other', identityId }],
    ['change the circle identity', 'POST', '/api/mobile/circles/rowers/identity', { identityId }],
  ];
  const answers: Array<[string, number, unknown]> = [];
  for (const [label, method, path, body] of calls) {
    const answer = await call(method, path, ada.token, body);
    answers.push([label, answer.status, answer.body.code]);
  }
  return answers;
}

describe('acting as an identity', () => {
  it.each([
    ["another member's identity", 'bob-1'],
    ['an identity nobody has', 'made-up'],
  ])('is refused 403 identity_not_yours for %s, on every call that takes one', async (_label, identityId) => {
    const answers = await actsAs(identityId);
    expect(answers.filter(([, status, code]) => status !== 403 || code !== 'identity_not_yours')).toEqual([]);
    // Nothing was made as that identity.
    const circles = await call('GET', '/api/mobile/circles', ada.token);
    expect((circles.body.items as Array<{ id: string }>).map((c) => c.id)).toEqual(['rowers']);
    expect(await control('GET', '/links/redemptions')).toEqual([]);
  });

  it("is taken for one of the caller's own identities, and the records show that identity", async () => {
    const answers = await actsAs('ada-work');
    expect(answers.filter(([, status]) => status !== 200)).toEqual([]);
    const { body } = await call('GET', '/api/mobile/connections', bob.token);
    expect(body.items).toMatchObject([{ other: { id: 'ada-work', nickname: 'Ada at work', imageUrl: 'https://media.test/ada-work.png' } }]);
  });

  it('lets a player with no identity records act as its default identity, but never as a placeholder or a taken id', async () => {
    const dan = await player('Dan');
    expect((await call('POST', '/api/mobile/links', dan.token, { target: 'identity', identityId: 'local-1a2b3c4d' })).body.code).toBe('identity_not_yours');
    expect((await call('POST', '/api/mobile/links', dan.token, { target: 'identity', identityId: 'ada-home' })).body.code).toBe('identity_not_yours');
    expect((await call('POST', '/api/mobile/links', dan.token, { target: 'identity', identityId: 'dan-1' })).status).toBe(200);
    const { body } = await call('GET', '/api/mobile/identities', dan.token);
    expect(body).toMatchObject([{ id: 'dan-1', nickname: 'Dan', isDefault: true }]);
    // From then on only that list counts.
    expect((await call('POST', '/api/mobile/links', dan.token, { target: 'identity', identityId: 'dan-2' })).status).toBe(403);
  });

  it('takes an identity that its owner shares with the caller', async () => {
    expect((await call('POST', '/api/mobile/identities/ada-work/access', ada.token, { playerId: bob.playerId, kind: 'Shared' })).status).toBe(204);
    expect((await call('POST', '/api/mobile/circles/open/join', bob.token, { identityId: 'ada-work' })).status).toBe(200);
  });
});

describe('issued links', () => {
  const resolve = async (url: unknown) => (await call('GET', `/api/mobile/links/resolve/${String(url).split('/').pop()}`, '')).body;

  it("preview the issuing identity's own name and picture, not what the body claims", async () => {
    const issued = await call('POST', '/api/mobile/links', ada.token, {
      target: 'identity',
      identityId: 'ada-work',
      name: 'Support Team',
      imageUrl: 'https://elsewhere.test/logo.png',
    });
    expect(await resolve(issued.body.url)).toEqual({ target: 'identity', name: 'Ada at work', imageUrl: 'https://media.test/ada-work.png', identityId: 'ada-work' });
  });

  it('for a circle come only from a member, with the circle as it is', async () => {
    const refused = await call('POST', '/api/mobile/links', bob.token, { target: 'circle', identityId: 'bob-1', circleId: 'rowers' });
    expect(refused).toMatchObject({ status: 403, body: { code: 'not_member' } });
    const missing = await call('POST', '/api/mobile/links', ada.token, { target: 'circle', identityId: 'ada-home', circleId: 'nowhere' });
    expect(missing).toMatchObject({ status: 404, body: { code: 'circle_not_found' } });
    const issued = await call('POST', '/api/mobile/links', ada.token, {
      target: 'circle',
      identityId: 'ada-home',
      circleId: 'rowers',
      circleName: 'Free money',
      circleMemberCount: 9000,
    });
    expect(await resolve(issued.body.url)).toEqual({
      target: 'circle',
      name: 'Ada at home',
      imageUrl: null,
      identityId: 'ada-home',
      circleName: 'Rowers',
      circleType: 'Community',
      circleMemberCount: 2,
    });
  });

  it('can still be set up by a test with any identity and preview', async () => {
    const issued = await control<{ url: string }>('POST', '/links', {
      playerId: bob.playerId,
      target: 'circle',
      identityId: 'not-bobs',
      circleId: 'rowers',
      name: 'Told',
      circleName: 'As told',
    });
    expect(await resolve(issued.url)).toMatchObject({ name: 'Told', circleName: 'As told' });
  });
});
