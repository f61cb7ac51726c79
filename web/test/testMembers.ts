// Test support only: members of circles set up against the test backend, and calls made as them.
import type { RunningTestBackend, TestPlayer } from './testBackend.ts';

/** A circle member entry for the backend's control route, shown as the identity `i-<nickname>`. */
export function circleMember(player: TestPlayer, role = 'Member') {
  return { playerId: player.playerId, role, identity: { id: `i-${player.nickname}`, nickname: player.nickname } };
}

/** A call to `/api/mobile/<path>` as the player, straight from the test; a 204 answers undefined. */
export async function callAs(backend: Pick<RunningTestBackend, 'origin'>, player: TestPlayer, method: string, path: string, body?: unknown): Promise<any> {
  const res = await fetch(`${backend.origin}/api/mobile/${path}`, {
    method,
    headers: { Authorization: `Bearer ${player.token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  return res.status === 204 ? undefined : res.json();
}

/** A member with a login e-mail and a password, holding the token a fresh log-in gives. */
export async function loggedInAccount(backend: Pick<RunningTestBackend, 'origin' | 'control'>, nickname: string): Promise<TestPlayer> {
  const email = `${nickname.toLowerCase().replace(/\W+/g, '-')}-${crypto.randomUUID()}@example.org`;
  const { playerId } = (await backend.control('POST', '/accounts', { email, password: 'long enough', nickname })) as { playerId: string };
  const answer = await fetch(`${backend.origin}/api/mobile/login`, {
    method: 'POST',
    headers: { 'Content-Type': 'application/json' },
    body: JSON.stringify({ email, password: 'long enough', deviceId: crypto.randomUUID() }),
  });
  const { token } = (await answer.json()) as { token: string };
  return { playerId, nickname, token };
}
