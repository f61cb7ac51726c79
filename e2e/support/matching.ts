import type { Page } from 'playwright-core';
import type { Harness } from './harness.ts';
import { freshPage, startSignedIn } from './onboarding.ts';

export interface MatchingPlayer {
  playerId: string;
  token: string;
  nickname: string;
}

/** A member with one identity and a session stored on this device, so the client starts signed in. */
export async function signedInMember(
  harness: Harness,
  nickname = 'Bruno',
): Promise<{ page: Page; errors: string[]; player: MatchingPlayer; identityId: string }> {
  const player = (await harness.backend.control('POST', '/players', { nickname })) as MatchingPlayer;
  const [identity] = (await harness.backend.control('PUT', `/players/${player.playerId}/identities`, [{ nickname, isDefault: true }])) as Array<{ id: string }>;
  const { page, errors } = await freshPage(harness);
  await startSignedIn(page, player);
  return { page, errors, player, identityId: identity?.id ?? '' };
}

/** A circle with the member in it as that identity; answers the member's membership id. */
export async function circleMembership(harness: Harness, player: MatchingPlayer, identityId: string, name: string): Promise<string> {
  const { id: circleId } = (await harness.backend.control('POST', '/circles', {
    name,
    members: [{ playerId: player.playerId, identity: { id: identityId, nickname: player.nickname } }],
  })) as { id: string };
  const circle = (await (
    await fetch(`${harness.backend.origin}/api/mobile/circles/${circleId}`, { headers: { Authorization: `Bearer ${player.token}` } })
  ).json()) as { myMembershipId: string };
  return circle.myMembershipId;
}
