import { beforeEach, describe, expect, it } from 'vitest';
import { useBackendHarness } from './testHarness.ts';

const BAN = { id: 'ban-1', reason: 'Harassment', bannedUtc: '2025-01-01T00:00:00', permanent: true };

const harness = useBackendHarness();
const control = harness.rawControl;
let base = '';
beforeEach(() => {
  base = harness.base();
});

async function newPlayer(init: Record<string, unknown> = {}): Promise<{ playerId: string; token: string; nickname: string }> {
  const res = await control('POST', '/players', init);
  expect(res.status).toBe(200);
  return (await res.json()) as { playerId: string; token: string; nickname: string };
}

function echo(headers: Record<string, string> = {}, segment = 'x'): Promise<Response> {
  return fetch(`${base}/api/mobile/echo/${segment}`, { headers });
}

describe('bearer tokens', () => {
  it('names the player of a valid token and lets anonymous calls through', async () => {
    const player = await newPlayer({ nickname: 'Ada' });
    expect(player).toMatchObject({ nickname: 'Ada', token: expect.stringMatching(/^[A-Za-z0-9_-]{32}$/) });
    const res = await echo({ Authorization: `Bearer ${player.token}` });
    expect(await res.json()).toMatchObject({ value: 'x', playerId: player.playerId });
    expect(await (await echo()).json()).toMatchObject({ playerId: null });
  });

  it.each([
    ['an unknown token', 'Bearer nope'],
    ['an empty token', 'Bearer '],
    ['another scheme', 'Basic dXNlcjpwdw=='],
  ])('refuses %s with 401 invalid_token', async (_label, authorization) => {
    const res = await echo({ Authorization: authorization });
    expect(res.status).toBe(401);
    expect(await res.json()).toEqual({ error: 'Sign in to continue.', code: 'invalid_token' });
  });

  it('refuses every token call of a gone or suspended account until it is good again', async () => {
    const player = await newPlayer();
    const auth = { Authorization: `Bearer ${player.token}` };
    await control('PUT', `/players/${player.playerId}/standing`, { kind: 'gone' });
    const gone = await echo(auth);
    expect(gone.status).toBe(401);
    expect(await gone.json()).toMatchObject({ code: 'account_not_found', supportEmail: expect.any(String) });

    await control('PUT', `/players/${player.playerId}/standing`, { kind: 'suspended', ban: BAN, supportEmail: 'mod@x.test' });
    const suspended = await echo(auth);
    expect(suspended.status).toBe(403);
    expect(await suspended.json()).toEqual({
      error: 'This account is suspended.',
      code: 'account_suspended',
      ban: BAN,
      supportEmail: 'mod@x.test',
    });
    // The refusal follows the token, not the call: an anonymous call still goes through.
    expect((await echo()).status).toBe(200);

    await control('PUT', `/players/${player.playerId}/standing`, { kind: 'good' });
    expect((await echo(auth)).status).toBe(200);
  });

  it('forgets players and tokens on reset', async () => {
    const player = await newPlayer();
    await control('POST', '/reset');
    expect((await echo({ Authorization: `Bearer ${player.token}` })).status).toBe(401);
  });

  it.each([
    ['an unknown kind', { kind: 'closed' }, 400],
    ['a suspension without a ban', { kind: 'suspended' }, 400],
    ['a support address that is no text', { kind: 'gone', supportEmail: 5 }, 400],
  ])('refuses a standing with %s', async (_label, body, status) => {
    const player = await newPlayer();
    const res = await control('PUT', `/players/${player.playerId}/standing`, body);
    expect(res.status).toBe(status);
    expect(((await res.json()) as { code: string }).code).toBe('invalid_control');
  });

  it('refuses a standing for an unknown player', async () => {
    const res = await control('PUT', '/players/nobody/standing', { kind: 'gone' });
    expect(res.status).toBe(404);
  });
});

describe('path segments', () => {
  it('decodes an encoded segment and refuses broken encoding as a client error', async () => {
    const value = 'a/b?c#d ü';
    expect(await (await echo({}, encodeURIComponent(value))).json()).toMatchObject({ value });
    const broken = await echo({}, '%E0%A4%A');
    expect(broken.status).toBe(400);
    expect(await broken.json()).toEqual({ error: 'Invalid path encoding', code: 'invalid_path' });
  });
});
