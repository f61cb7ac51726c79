import type { PersonIdentity } from '../api/presence.ts';
import type { Translate } from '../api/request.ts';
import { avatarSeed } from '../ui/avatar.ts';

/** The shown name of a person: the nickname, else "Member". */
export function personName(identity: PersonIdentity | null, t: Translate): string {
  return identity?.nickname ? identity.nickname : t('app.presence.member');
}

/** The avatar's seed: the identity, else the player. */
export function personSeed(identity: PersonIdentity | null, playerId: string): string {
  return avatarSeed(identity?.id, playerId);
}
