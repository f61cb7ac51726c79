import type { Circle, CircleMember, CircleRole } from '../api/circles.ts';
import { ownEntry } from '../platform/records.ts';
import { canManage, isMember, type Translate } from './circleModel.ts';

export type MemberAction = { kind: 'role'; role: CircleRole; label: string } | { kind: 'remove'; label: string };

/**
 * What the viewer may do to another member's row: the owner promotes members, demotes
 * organizers and removes anyone; any other manager removes plain members only.
 */
export function memberActions(circle: Pick<Circle, 'canManage' | 'myRole'>, member: Pick<CircleMember, 'role' | 'isMe'>): MemberAction[] {
  if (member.isMe || !canManage(circle)) return [];
  const remove: MemberAction = { kind: 'remove', label: 'app.circles.detail.remove' };
  if (circle.myRole === 'Owner') {
    if (member.role === 'Member') return [{ kind: 'role', role: 'Organizer', label: 'app.circles.detail.makeOrganizer' }, remove];
    if (member.role === 'Organizer') return [{ kind: 'role', role: 'Member', label: 'app.circles.detail.makeMember' }, remove];
    return [remove];
  }
  return member.role === 'Member' ? [remove] : [];
}

export type CircleAccess = 'member' | 'join' | 'inviteOnly';

/** How the membership block reads for the viewer: in it, free to join it, or waiting for an invitation. */
export function accessOf(circle: Pick<Circle, 'myRole' | 'visibility'>): CircleAccess {
  if (isMember(circle)) return 'member';
  return circle.visibility === 'Public' ? 'join' : 'inviteOnly';
}

/** Members share a public circle; only whoever runs it shares one that is not. */
export function canShareCircle(circle: Pick<Circle, 'myRole' | 'visibility' | 'canManage'>): boolean {
  return isMember(circle) && (circle.visibility === 'Public' || canManage(circle));
}

const ROLE_KEYS: Readonly<Record<CircleRole, string>> = {
  Member: 'app.circles.roles.member',
  Organizer: 'app.circles.roles.organizer',
  Owner: 'app.circles.roles.owner',
};

/** A role as the member reads it; empty for a role this client does not know. */
export function roleText(role: CircleRole | string | null | undefined, t: Translate): string {
  const key = role ? ownEntry(ROLE_KEYS, role) : undefined;
  return key ? t(key) : '';
}
