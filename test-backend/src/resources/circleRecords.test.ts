import { beforeEach, describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';

const harness = useBackendHarness();

type Player = { playerId: string; token: string };

const { call, controlJson: control } = harness;

let owner: Player;
let organiser: Player;
let second: Player;
let member: Player;

beforeEach(async () => {
  const made = await Promise.all(['Olga', 'Oren', 'Otto', 'Mina'].map((nickname) => control<Player>('POST', '/players', { nickname })));
  [owner, organiser, second, member] = made as [Player, Player, Player, Player];
  await control('PUT', `/players/${owner.playerId}/identities`, [{ id: 'olga-home', nickname: 'Olga', isDefault: true }]);
  await control('POST', '/circles', {
    id: 'rowers',
    name: 'Rowers',
    members: [
      { playerId: owner.playerId, role: 'Owner' },
      { playerId: organiser.playerId, role: 'Organizer' },
      { playerId: second.playerId, role: 'Organizer' },
      { playerId: member.playerId, role: 'Member' },
    ],
  });
});

describe('circle roles', () => {
  it.each([
    ['an organizer promotes a member', () => organiser, 'role', () => member, 403],
    ['an organizer demotes another organizer', () => organiser, 'role', () => second, 403],
    ['an organizer removes another organizer', () => organiser, 'remove', () => second, 403],
    ['an organizer removes the owner', () => organiser, 'remove', () => owner, 403],
    ['a member removes a member', () => member, 'remove', () => second, 403],
    ['an organizer removes a member', () => organiser, 'remove', () => member, 204],
    ['the owner demotes an organizer', () => owner, 'role', () => organiser, 200],
    ['the owner removes an organizer', () => owner, 'remove', () => second, 204],
  ] as Array<[string, () => Player, 'role' | 'remove', () => Player, number]>)('%s: %s', async (_name, by, change, whom, status) => {
    const path = `/api/mobile/circles/rowers/members/${whom().playerId}`;
    const answer = change === 'role' ? await call('POST', `${path}/role`, by().token, { role: whom() === member ? 'Organizer' : 'Member' }) : await call('DELETE', path, by().token);
    expect(answer.status).toBe(status);
  });

  it.each([
    ['an organizer adds someone as owner', () => organiser, 'Owner', 403],
    ['the owner adds someone as owner', () => owner, 'Owner', 403],
    ['an organizer adds someone as organizer', () => organiser, 'Organizer', 403],
    ['the owner adds someone as organizer', () => owner, 'Organizer', 200],
    ['an organizer adds a plain member', () => organiser, null, 200],
  ] as Array<[string, () => Player, string | null, number]>)('adding: %s', async (_name, by, role, status) => {
    const newcomer = await control<Player>('POST', '/players', { nickname: 'Nia' });
    const added = await call('POST', '/api/mobile/circles/rowers/members', by().token, { playerId: newcomer.playerId, role });
    expect(added.status).toBe(status);
    const roles = ((await call('GET', '/api/mobile/circles/rowers/members', owner.token)).body.items as Array<{ role: string }>).map((m) => m.role);
    expect(roles.filter((r) => r === 'Owner')).toHaveLength(1);
  });

  it('makes no second owner', async () => {
    expect((await call('POST', `/api/mobile/circles/rowers/members/${member.playerId}/role`, owner.token, { role: 'Owner' })).status).toBe(400);
  });
});

describe('circle edits', () => {
  it.each([
    ['an organizer sets who shares', () => organiser, { sharingBy: 'Members' }, 403],
    ['an organizer lets members connect', () => organiser, { allowConnecting: false }, 403],
    ['a member renames', () => member, { name: 'Ours' }, 403],
    ['an organizer renames', () => organiser, { name: 'Ours' }, 200],
    ['the owner sets who shares', () => owner, { sharingBy: 'Members' }, 200],
  ] as Array<[string, () => Player, Record<string, unknown>, number]>)('%s', async (_name, by, change, status) => {
    const answer = await call('PATCH', '/api/mobile/circles/rowers', by().token, change);
    expect(answer.status).toBe(status);
    const after = (await call('GET', '/api/mobile/circles/rowers', owner.token)).body;
    expect(after.sharingBy === 'Members' || after.name === 'Ours').toBe(status === 200);
  });

  it.each([
    ['who shares', { sharingBy: 'Nobody' }],
    ['the member visibility', { memberVisibility: 'Strangers' }],
    ['the owning identity', { ownedByIdentityId: 'someone-else' }],
  ])('refuses a bad %s and changes nothing else of the edit', async (_name, bad) => {
    const answer = await call('PATCH', '/api/mobile/circles/rowers', owner.token, { name: 'Renamed', description: 'New', ...bad });
    expect(answer.status).toBeGreaterThanOrEqual(400);
    expect((await call('GET', '/api/mobile/circles/rowers', owner.token)).body).toMatchObject({ name: 'Rowers', description: null });
  });

  it('lets the runners of a circle that belongs to an identity set who shares it', async () => {
    await call('PATCH', '/api/mobile/circles/rowers', owner.token, { ownedByIdentityId: 'olga-home' });
    expect((await call('PATCH', '/api/mobile/circles/rowers', organiser.token, { sharingBy: 'Owner' })).status).toBe(200);
  });

  it('keeps the type, clears what is asked, and owns by an identity of the editor', async () => {
    await call('PATCH', '/api/mobile/circles/rowers', owner.token, { startsAt: '2026-09-12T16:00:00Z', geo: { latitude: 1, longitude: 2, radiusMeters: 3 } });
    const edited = await call('PATCH', '/api/mobile/circles/rowers', owner.token, {
      name: 'x'.repeat(80),
      type: 'Event',
      clearWindow: true,
      clearGeo: true,
      ownedByIdentityId: 'olga-home',
      notificationsOffered: false,
      memberVisibilityChoices: ['Nobody', 'Everyone'],
    });
    expect(edited.status).toBe(200);
    expect(edited.body).toMatchObject({ type: 'FriendGroup', startsAt: null, geo: null, ownedByIdentityName: 'Olga', notificationsOffered: false });
    expect(edited.body.sharing).toMatchObject({ offered: ['Everyone', 'Nobody'], choices: ['Everyone', 'Nobody'] });
    const cleared = await call('PATCH', '/api/mobile/circles/rowers', owner.token, { clearOwnedByIdentity: true, memberVisibilityChoices: [] });
    expect(cleared.status).toBe(400);
    expect((await call('PATCH', '/api/mobile/circles/rowers', owner.token, { clearOwnedByIdentity: true })).body.ownedByIdentityId).toBeNull();
  });

  it('tells whether members may connect: not in a public circle', async () => {
    expect((await call('GET', '/api/mobile/circles/rowers', member.token)).body.connectingAvailable).toBe(true);
    await call('PATCH', '/api/mobile/circles/rowers', owner.token, { visibility: 'Public' });
    expect((await call('GET', '/api/mobile/circles/rowers', member.token)).body.connectingAvailable).toBe(false);
  });
});

describe('chat with a member', () => {
  const open = (token: string, targetKind: unknown, targetId: unknown) =>
    call('POST', '/api/mobile/talk/open', token, { targetKind, targetId, identityId: 'olga-home', mode: 'Text', language: 'en' });

  it('answers a conversation the talk area opens, for these two only', async () => {
    const started = await call('POST', `/api/mobile/circles/rowers/chat/${member.playerId}`, owner.token);
    expect(started.status).toBe(200);
    expect(started.body.targetKind).toBe('Connection');
    const opened = await open(owner.token, started.body.targetKind, started.body.targetId);
    expect([opened.status, opened.body.targetName]).toEqual([200, 'Mina']);
    // The other side reaches the same conversation; a third member does not.
    const back = await call('POST', `/api/mobile/circles/rowers/chat/${owner.playerId}`, member.token);
    expect(back.body.targetId).toBe(started.body.targetId);
    await control('PUT', `/players/${organiser.playerId}/identities`, [{ id: 'oren-home', nickname: 'Oren', isDefault: true }]);
    const stranger = await call('POST', '/api/mobile/talk/open', organiser.token, { ...started.body, identityId: 'oren-home', mode: 'Text', language: 'en' });
    expect(stranger.status).toBe(404);
  });

  it('closes a chat the two had before one of them blocked the other, to both sides', async () => {
    await control('PUT', `/players/${member.playerId}/identities`, [{ id: 'mina-home', nickname: 'Mina', isDefault: true }]);
    const started = await call('POST', `/api/mobile/circles/rowers/chat/${member.playerId}`, owner.token);
    expect((await open(owner.token, started.body.targetKind, started.body.targetId)).status).toBe(200);
    // They connect later, and Mina blocks Olga.
    await control('POST', '/connections', { playerId: member.playerId, otherPlayerId: owner.playerId, status: 'Blocked' });
    expect((await open(owner.token, started.body.targetKind, started.body.targetId)).body).toMatchObject({ code: 'connection_not_found' });
    const back = await call('POST', '/api/mobile/talk/open', member.token, { ...started.body, identityId: 'mina-home', mode: 'Text', language: 'en' });
    expect(back.body).toMatchObject({ code: 'connection_not_found' });
  });

  it('opens the connection of two who are connected, and refuses a member who takes no messages', async () => {
    const { id } = await control<{ id: string }>('POST', '/connections', { playerId: owner.playerId, otherPlayerId: second.playerId });
    expect((await call('POST', `/api/mobile/circles/rowers/chat/${second.playerId}`, owner.token)).body).toEqual({ targetKind: 'Connection', targetId: id });
    await call('POST', '/api/mobile/circles/rowers/sharing', member.token, { allowChat: false });
    const refused = await call('POST', `/api/mobile/circles/rowers/chat/${member.playerId}`, owner.token);
    expect([refused.status, refused.body.code]).toEqual([403, 'chat_not_allowed']);
  });
});
