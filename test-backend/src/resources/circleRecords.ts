import { randomUUID } from 'node:crypto';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import type { RequestContext } from '../router.ts';
import type { MemoryStore } from '../store.ts';
import { connectionsFor } from './connections.ts';
import { booleanField, jsonBody, requiredText, textField, utcNow, type Fields } from './fields.ts';
import { identitiesFor, multipartFile } from './identities.ts';
import { pageBy } from './paging.ts';
import type { Resource } from './resource.ts';

const TYPES = ['Family', 'FriendGroup', 'Community', 'Company', 'Network', 'Event', 'Location', 'Other', 'Clique', 'ReligiousGroup'];
const VISIBILITIES = ['Public', 'InviteOnly', 'Hidden'];
const ROLES = ['Member', 'Organizer', 'Owner'] as const;
const COMBINED_TYPES = ['Family', 'FriendGroup', 'Network'];
const NAME_MAX = 80;
/** Fields of the circle form that PATCH and POST take as they stand. */
const FORM_FIELDS = ['description', 'typeDescription', 'startsAt', 'endsAt', 'address', 'geo', 'locationJoinThreshold', 'allowConnecting', 'sharingBy'];
/** Fields only an edit sends. */
const EDIT_FIELDS = ['notificationsOffered'];
const LEVELS = ['Everyone', 'Connections', 'Nobody'];
const SHARING_BY = ['Owner', 'Organizers', 'Members'];

type Role = (typeof ROLES)[number];

interface MemberIdentity {
  id: string;
  nickname: string;
  imageUrl: string | null;
}

interface StoredCircle extends Fields {
  id: string;
  name: string;
  type: string;
  visibility: string;
  createdUtc: string;
  seq: number;
  /** Players who may manage the circle without being in it (the owning identity's members). */
  managers: string[];
  pictures: number;
}

interface Membership {
  id: string;
  circleId: string;
  playerId: string;
  identity: MemberIdentity | null;
  role: Role;
  joinedUtc: string;
  messages: boolean;
  calls: boolean;
  introductionsOptIn: boolean;
  sharing: Fields;
  /** Whether this member lets others here send them connection requests; unset follows the circle. */
  allowConnecting?: boolean;
}

interface CombinedSetting {
  key: string;
  type: string;
  anchorId: string | null;
  circleIds: string[];
}

interface CircleState {
  circles: StoredCircle[];
  memberships: Membership[];
  suggestions: Array<{ playerId: string; circleId: string; count: number }>;
  combined: Map<string, CombinedSetting[]>;
  /** One-to-one conversations started between members of a circle who are not connected. */
  directChats: DirectChat[];
  seq: number;
}

interface DirectChat {
  id: string;
  playerIds: [string, string];
  /** What each side is called for the other, by player id. */
  names: Record<string, string>;
}

export interface CircleRegistry {
  /** Puts a member into a circle, as a redeemed link or a scanned code does; an existing member stays. */
  addMember(circleId: string, playerId: string, identity: MemberIdentity | null, role?: Role): void;
  exists(circleId: string): boolean;
  isMember(circleId: string, playerId: string): boolean;
  /** The circles both players are members of, oldest first. */
  sharedBy(playerId: string, otherPlayerId: string): Array<{ id: string; name: string }>;
  /** Whether the player may manage the circle (owner, organiser or a manager of its owner). */
  canManage(circleId: string, playerId: string): boolean;
  /** What a circle link's preview shows of the circle, or null for no such circle. */
  describe(circleId: string): { name: string; type: string; memberCount: number } | null;
  /** Whose membership an id is, and the identity it is held as; null for no such membership. */
  membership(membershipId: string): { circleId: string; playerId: string; identityId: string | null } | null;
  /** The members who take part in the circle's introductions, in the order they joined. */
  introductionsOptedIn(circleId: string): Array<{ playerId: string; identity: MemberIdentity | null }>;
  /** A one-to-one conversation a circle chat started: its two players and the name each sees. */
  directChat(id: string): { playerIds: readonly string[]; nameFor(viewer: string): string } | null;
}

const registries = new WeakMap<MemoryStore, { state: () => CircleState; registry: CircleRegistry }>();

function registryOf(store: MemoryStore) {
  let entry = registries.get(store);
  if (!entry) {
    const state = store.slice<CircleState>('circleRecords', () => ({
      circles: [],
      memberships: [],
      suggestions: [],
      combined: new Map(),
      directChats: [],
      seq: 0,
    }));
    const registry: CircleRegistry = {
      addMember(circleId, playerId, identity, role = 'Member') {
        const circle = state().circles.find((c) => c.id === circleId);
        if (!circle || state().memberships.some((m) => m.circleId === circleId && m.playerId === playerId)) return;
        state().memberships.push(membership(circleId, playerId, identity, role));
        circle.seq = ++state().seq;
      },
      exists: (circleId) => state().circles.some((c) => c.id === circleId),
      isMember: (circleId, playerId) => state().memberships.some((m) => m.circleId === circleId && m.playerId === playerId),
      sharedBy(playerId, otherPlayerId) {
        const { circles, memberships } = state();
        const inIt = (circleId: string, who: string) => memberships.some((m) => m.circleId === circleId && m.playerId === who);
        return circles.filter((c) => inIt(c.id, playerId) && inIt(c.id, otherPlayerId)).map((c) => ({ id: c.id, name: c.name }));
      },
      canManage(circleId, playerId) {
        const circle = state().circles.find((c) => c.id === circleId);
        const role = state().memberships.find((m) => m.circleId === circleId && m.playerId === playerId)?.role;
        return circle !== undefined && (role === 'Owner' || role === 'Organizer' || circle.managers.includes(playerId));
      },
      describe(circleId) {
        const circle = state().circles.find((c) => c.id === circleId);
        if (!circle) return null;
        const memberCount = state().memberships.filter((m) => m.circleId === circleId).length;
        return { name: circle.name, type: circle.type, memberCount };
      },
      membership(membershipId) {
        const found = state().memberships.find((m) => m.id === membershipId);
        return found ? { circleId: found.circleId, playerId: found.playerId, identityId: found.identity?.id ?? null } : null;
      },
      introductionsOptedIn: (circleId) =>
        state()
          .memberships.filter((m) => m.circleId === circleId && m.introductionsOptIn)
          .map((m) => ({ playerId: m.playerId, identity: m.identity })),
      directChat(id) {
        const found = state().directChats.find((c) => c.id === id);
        if (!found) return null;
        return { playerIds: found.playerIds, nameFor: (viewer) => found.names[found.playerIds.find((p) => p !== viewer) ?? ''] ?? '' };
      },
    };
    entry = { state, registry };
    registries.set(store, entry);
  }
  return entry;
}

/** The circles of one backend; other resources add members through it. */
export function circleRecordsFor(store: MemoryStore): CircleRegistry {
  return registryOf(store).registry;
}

function membership(circleId: string, playerId: string, identity: MemberIdentity | null, role: Role): Membership {
  return {
    id: randomUUID(),
    circleId,
    playerId,
    identity,
    role,
    joinedUtc: utcNow(),
    messages: true,
    calls: true,
    introductionsOptIn: false,
    sharing: { location: 'None', locationAnyIdentity: false, allowChat: true },
  };
}

function oneOf<T extends string>(value: string | undefined, allowed: readonly T[], field: string): T {
  if (!allowed.includes(value as T)) throw new HttpError(400, `${field} is one of ${allowed.join(', ')}.`, 'invalid_field');
  return value as T;
}

function nameOf(raw: string | undefined): string {
  const name = (raw ?? '').trim();
  if (name === '' || name.length > NAME_MAX) throw new HttpError(400, `A name has 1 to ${NAME_MAX} characters.`, 'invalid_name');
  return name;
}

function memberIdentity(value: unknown): MemberIdentity | null {
  if (typeof value !== 'object' || value === null) return null;
  const fields = value as Fields;
  return { id: requiredText(fields, 'id'), nickname: requiredText(fields, 'nickname'), imageUrl: textField(fields, 'imageUrl') ?? null };
}

/**
 * Circles with their members, location-join suggestions and combined groups. Tests set up
 * with POST /__control/circles {name, type?, visibility?, members?: [{playerId, role?,
 * identity?}], managers?: [playerId], ...fields} (answer {id}); POST and DELETE
 * /__control/circles/:id/members[/:playerId]; PUT /__control/players/:playerId/suggested
 * [{circleId, count}]; PUT /__control/players/:playerId/combined [{key, type, anchorId?,
 * circleIds}].
 */
export const circleRecords: Resource = (router, store, control) => {
  const auth = authFor(store);
  const identities = identitiesFor(store);
  const connections = connectionsFor(store);
  const { state, registry } = registryOf(store);

  const find = (id: string) => state().circles.find((c) => c.id === id);
  const membersOf = (circleId: string) => state().memberships.filter((m) => m.circleId === circleId);
  // A member who blocked the viewer is not there for them, however they look.
  const seenBy = (viewer: string) => (m: Membership) => !connections.hasBlocked(m.playerId, viewer);
  const membershipOf = (circleId: string, playerId: string) =>
    state().memberships.find((m) => m.circleId === circleId && m.playerId === playerId);

  function canManage(circle: StoredCircle, playerId: string): boolean {
    const role = membershipOf(circle.id, playerId)?.role;
    return role === 'Owner' || role === 'Organizer' || circle.managers.includes(playerId);
  }

  function view(circle: StoredCircle, viewer: string) {
    const { seq: _seq, managers: _managers, pictures: _pictures, ...fields } = circle;
    const mine = membershipOf(circle.id, viewer);
    return {
      imageUrl: null,
      typeDescription: null,
      description: null,
      startsAt: null,
      endsAt: null,
      isActive: true,
      address: null,
      geo: null,
      locationJoinThreshold: 3,
      ownedByIdentityId: null,
      ownedByIdentityName: null,
      notificationsOffered: true,
      sharingBy: 'Organizers',
      // Members of a circle anyone can join cannot send each other connection requests.
      connectingAvailable: circle.visibility !== 'Public',
      ...fields,
      memberCount: membersOf(circle.id).length,
      canManage: canManage(circle, viewer),
      joinedUtc: mine?.joinedUtc ?? null,
      introductionsOptIn: mine?.introductionsOptIn ?? false,
      ...(mine
        ? {
            myRole: mine.role,
            ...(mine.identity ? { myIdentity: mine.identity } : {}),
            myMembershipId: mine.id,
            myNotifications: { messages: mine.messages, calls: mine.calls },
            ...(mine.allowConnecting === undefined ? {} : { myAllowConnecting: mine.allowConnecting }),
            sharing: {
              ...sharingOf(circle),
              ...mine.sharing,
            },
          }
        : {}),
    };
  }

  /** The circle's sharing regime; its offered levels are what a member may choose from. */
  function sharingOf(circle: StoredCircle): Fields {
    const regime = textField(circle, 'sharingRegime') ?? 'ChosenByMember';
    const offered = Array.isArray(circle.memberVisibilityChoices) ? (circle.memberVisibilityChoices as string[]) : LEVELS;
    const circleLevel = textField(circle, 'memberVisibility') ?? (offered.includes('Connections') ? 'Connections' : (offered[0] ?? 'Nobody'));
    const choices = regime === 'ChosenByMember' ? offered : [circleLevel];
    return { regime, offered, circleLevel, choices, myLevel: choices.includes('Connections') ? 'Connections' : (choices[0] ?? 'Nobody') };
  }

  /** A circle the caller may see: a member sees it, anyone sees one that is not hidden. */
  function visible(player: Player, id: string): StoredCircle {
    const circle = find(id);
    if (!circle || (circle.visibility === 'Hidden' && !membershipOf(id, player.playerId) && !circle.managers.includes(player.playerId))) {
      throw new HttpError(404, 'There is no such circle.', 'circle_not_found');
    }
    return circle;
  }

  function managed(player: Player, id: string): StoredCircle {
    const circle = visible(player, id);
    if (!canManage(circle, player.playerId)) throw new HttpError(403, 'Only organizers can do that.', 'not_organizer');
    return circle;
  }

  function memberOf(player: Player, id: string): { circle: StoredCircle; mine: Membership } {
    const circle = visible(player, id);
    const mine = membershipOf(id, player.playerId);
    if (!mine) throw new HttpError(403, 'You are not in this circle.', 'not_member');
    return { circle, mine };
  }

  /** The pair's one-to-one conversation; each side is named as the other sees them in the circle it was last started from. */
  function directChatOf(mine: Membership, other: Membership): DirectChat {
    const nameOf = (m: Membership) => m.identity?.nickname ?? auth.findPlayer(m.playerId)?.nickname ?? '';
    const names = { [mine.playerId]: nameOf(mine), [other.playerId]: nameOf(other) };
    const found = state().directChats.find((c) => c.playerIds.includes(mine.playerId) && c.playerIds.includes(other.playerId));
    if (found) {
      found.names = names;
      return found;
    }
    const chat: DirectChat = { id: randomUUID(), playerIds: [mine.playerId, other.playerId], names };
    state().directChats.push(chat);
    return chat;
  }

  function touch(circle: StoredCircle): void {
    circle.seq = ++state().seq;
  }

  /** The caller's own identity that it joins or acts in a circle as; another's is refused. */
  function identityOf(player: Player, identityId: string): MemberIdentity {
    return identities.actingAs(player, identityId);
  }

  function applyForm(circle: StoredCircle, body: Fields): void {
    if (body.name !== undefined) circle.name = nameOf(textField(body, 'name'));
    if (body.type !== undefined) circle.type = oneOf(textField(body, 'type'), TYPES, 'type');
    if (body.visibility !== undefined) circle.visibility = oneOf(textField(body, 'visibility'), VISIBILITIES, 'visibility');
    for (const field of FORM_FIELDS) if (field in body) circle[field] = body[field];
  }

  /** What an edit takes beyond the form: the clear flags, the owning identity, the member visibility. */
  function applyEdit(circle: StoredCircle, player: Player, body: Fields): void {
    for (const field of EDIT_FIELDS) if (field in body) circle[field] = body[field];
    if (body.sharingBy !== undefined) oneOf(textField(body, 'sharingBy'), SHARING_BY, 'sharingBy');
    if (body.clearWindow === true) circle.startsAt = circle.endsAt = null;
    if (body.clearGeo === true) circle.geo = null;
    if (body.clearOwnedByIdentity === true) circle.ownedByIdentityId = circle.ownedByIdentityName = null;
    const owner = textField(body, 'ownedByIdentityId');
    if (owner !== undefined) {
      const identity = identityOf(player, owner);
      circle.ownedByIdentityId = identity.id;
      circle.ownedByIdentityName = identity.nickname;
    }
    if (body.memberVisibility !== undefined) circle.memberVisibility = oneOf(textField(body, 'memberVisibility'), LEVELS, 'memberVisibility');
    if (body.memberVisibilityChoices !== undefined) {
      const choices = Array.isArray(body.memberVisibilityChoices) ? body.memberVisibilityChoices.map(String) : [];
      if (choices.length === 0 || choices.some((c) => !LEVELS.includes(c))) {
        throw new HttpError(400, 'Offer at least one of Everyone, Connections, Nobody.', 'invalid_field');
      }
      circle.memberVisibilityChoices = LEVELS.filter((level) => choices.includes(level));
      if (!choices.includes(textField(circle, 'memberVisibility') ?? '')) delete circle.memberVisibility;
    }
  }

  /**
   * The owner changes roles and removes anyone; an organizer removes members only. Nobody
   * changes the owner's role or makes a second owner.
   */
  function mayChange(circle: StoredCircle, player: Player, target: Membership, change: 'role' | 'remove'): void {
    const mine = membershipOf(circle.id, player.playerId)?.role;
    if (target.playerId === player.playerId) throw new HttpError(409, 'Use leave for yourself.', 'own_membership');
    if (target.role === 'Owner') throw new HttpError(403, 'The owner stays the owner.', 'not_allowed');
    if (mine === 'Owner') return;
    if (change === 'remove' && target.role === 'Member') return;
    throw new HttpError(403, 'Only the owner can do that.', 'not_owner');
  }

  function memberEntry(m: Membership, viewer: string) {
    return { id: m.id, playerId: m.playerId, ...(m.identity ? { identity: m.identity } : {}), role: m.role, isMe: m.playerId === viewer, joinedUtc: m.joinedUtc };
  }

  function join(ctx: RequestContext, player: Player, circle: StoredCircle): Fields {
    const identity = identityOf(player, requiredText(jsonBody(ctx), 'identityId'));
    if (!membershipOf(circle.id, player.playerId)) {
      state().memberships.push(membership(circle.id, player.playerId, identity, 'Member'));
      touch(circle);
    }
    state().suggestions = state().suggestions.filter((s) => !(s.playerId === player.playerId && s.circleId === circle.id));
    return view(circle, player.playerId);
  }

  function groupsOf(player: Player) {
    return (state().combined.get(player.playerId) ?? []).map((g) => {
      const circles = g.circleIds.map(find).filter((c): c is StoredCircle => c !== undefined);
      const people = new Set(circles.flatMap((c) => membersOf(c.id).filter(seenBy(player.playerId)).map((m) => m.playerId)));
      people.delete(player.playerId);
      const anchor = g.anchorId ? find(g.anchorId) : undefined;
      return {
        key: g.key,
        type: g.type,
        anchor: anchor ? view(anchor, player.playerId) : null,
        circles: circles.map((c) => view(c, player.playerId)),
        circleCount: circles.length,
        memberCount: people.size,
        circleIds: g.circleIds,
      };
    });
  }

  // Fixed paths before `:id`, which would take them as an id.
  router
    .add('GET', '/api/mobile/circles/suggested', (ctx) => {
      const player = auth.requireToken(ctx);
      const items = state()
        .suggestions.filter((s) => s.playerId === player.playerId)
        .flatMap((s) => {
          const circle = find(s.circleId);
          return circle ? [{ circle: view(circle, player.playerId), count: s.count }] : [];
        });
      return { status: 200, body: items };
    })
    .add('GET', '/api/mobile/circles/combined', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: { items: groupsOf(player).map(({ circleIds: _ids, ...group }) => group) } };
    })
    .add('GET', '/api/mobile/circles/combined/members', (ctx) => {
      const player = auth.requireToken(ctx);
      const type = oneOf(ctx.query.get('type') ?? undefined, COMBINED_TYPES, 'type');
      const anchor = ctx.query.get('anchor');
      const group = groupsOf(player).find((g) => g.type === type && (anchor === null || g.anchor?.id === anchor));
      const byPlayer = new Map<string, { id: string; playerId: string; identity?: MemberIdentity; joinedUtc: string; circles: Fields[] }>();
      for (const circleId of group?.circleIds ?? []) {
        const circle = find(circleId);
        if (!circle) continue;
        for (const m of membersOf(circleId).filter(seenBy(player.playerId))) {
          if (m.playerId === player.playerId) continue;
          const entry = byPlayer.get(m.playerId) ?? { id: m.playerId, playerId: m.playerId, ...(m.identity ? { identity: m.identity } : {}), joinedUtc: m.joinedUtc, circles: [] };
          entry.circles.push({ id: circle.id, name: circle.name, own: membershipOf(circle.id, player.playerId)?.role === 'Owner' });
          byPlayer.set(m.playerId, entry);
        }
      }
      const page = pageBy(ctx, [...byPlayer.values()]);
      return { status: 200, body: { items: page.items.map(({ id: _id, ...entry }) => entry), nextCursor: page.nextCursor } };
    })
    .add('GET', '/api/mobile/circles', (ctx) => {
      const player = auth.requireToken(ctx);
      const type = ctx.query.get('type');
      const list = state()
        .circles.filter((c) => membershipOf(c.id, player.playerId) && (type === null || c.type === type))
        .sort((a, b) => b.seq - a.seq);
      const page = pageBy(ctx, list);
      return { status: 200, body: { items: page.items.map((c) => view(c, player.playerId)), nextCursor: page.nextCursor } };
    })
    .add('POST', '/api/mobile/circles', (ctx) => {
      const player = auth.requireToken(ctx);
      const body = jsonBody(ctx);
      const identity = identityOf(player, requiredText(body, 'identityId'));
      const circle: StoredCircle = {
        id: randomUUID(),
        name: nameOf(textField(body, 'name')),
        type: oneOf(textField(body, 'type'), TYPES, 'type'),
        visibility: body.visibility === undefined ? 'InviteOnly' : oneOf(textField(body, 'visibility'), VISIBILITIES, 'visibility'),
        createdUtc: utcNow(),
        seq: ++state().seq,
        managers: [],
        pictures: 0,
      };
      applyForm(circle, body);
      applyEdit(circle, player, body);
      state().circles.push(circle);
      state().memberships.push(membership(circle.id, player.playerId, identity, 'Owner'));
      return { status: 200, body: view(circle, player.playerId) };
    })
    .add('GET', '/api/mobile/circles/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: view(visible(player, ctx.params.id ?? ''), player.playerId) };
    })
    .add('PATCH', '/api/mobile/circles/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      const circle = managed(player, ctx.params.id ?? '');
      const body = jsonBody(ctx);
      // The kind of a circle is fixed once it exists.
      const { type: _type, ...changes } = body;
      // Who shares the circle and whether members connect is the owner's say, or its runners' when it belongs to an identity.
      const ownerSettings = ['sharingBy', 'allowConnecting'].some((field) => field in changes);
      if (ownerSettings && membershipOf(circle.id, player.playerId)?.role !== 'Owner' && !textField(circle, 'ownedByIdentityId')) {
        throw new HttpError(403, 'Only the owner can do that.', 'not_owner');
      }
      // Changed on a copy: a refused field leaves the circle as it was, not half edited.
      const edited: StoredCircle = { ...circle };
      applyForm(edited, changes);
      applyEdit(edited, player, changes);
      state().circles = state().circles.map((c) => (c === circle ? edited : c));
      touch(edited);
      return { status: 200, body: view(edited, player.playerId) };
    })
    .add('DELETE', '/api/mobile/circles/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      const circle = visible(player, ctx.params.id ?? '');
      if (membershipOf(circle.id, player.playerId)?.role !== 'Owner') throw new HttpError(403, 'Only the owner can delete a circle.', 'not_owner');
      state().circles = state().circles.filter((c) => c !== circle);
      state().memberships = state().memberships.filter((m) => m.circleId !== circle.id);
      return { status: 204 };
    })
    .add('POST', '/api/mobile/circles/:id/image', (ctx) => {
      const player = auth.requireToken(ctx);
      const circle = managed(player, ctx.params.id ?? '');
      const file = multipartFile(ctx);
      if (!file || file.size === 0) throw new HttpError(400, 'Send the picture as the part file.', 'image_missing');
      circle.pictures += 1;
      circle.imageUrl = `http://${ctx.headers.host ?? 'backend.invalid'}/media/circles/${circle.id}/${circle.pictures}.jpg`;
      return { status: 200, body: view(circle, player.playerId) };
    })
    .add('DELETE', '/api/mobile/circles/:id/image', (ctx) => {
      const player = auth.requireToken(ctx);
      const circle = managed(player, ctx.params.id ?? '');
      circle.imageUrl = null;
      return { status: 200, body: view(circle, player.playerId) };
    })
    .add('POST', '/api/mobile/circles/:id/join', (ctx) => {
      const player = auth.requireToken(ctx);
      const circle = visible(player, ctx.params.id ?? '');
      if (circle.visibility !== 'Public' && !canManage(circle, player.playerId)) {
        throw new HttpError(403, 'This circle takes members by invitation.', 'invite_only');
      }
      return { status: 200, body: join(ctx, player, circle) };
    })
    .add('POST', '/api/mobile/circles/:id/leave', (ctx) => {
      const player = auth.requireToken(ctx);
      const { circle, mine } = memberOf(player, ctx.params.id ?? '');
      if (mine.role === 'Owner') throw new HttpError(409, 'The owner cannot leave; delete the circle instead.', 'owner_cannot_leave');
      state().memberships = state().memberships.filter((m) => m !== mine);
      touch(circle);
      return { status: 204 };
    })
    .add('POST', '/api/mobile/circles/:id/identity', (ctx) => {
      const player = auth.requireToken(ctx);
      const { circle, mine } = memberOf(player, ctx.params.id ?? '');
      mine.identity = identityOf(player, requiredText(jsonBody(ctx), 'identityId'));
      return { status: 200, body: view(circle, player.playerId) };
    })
    .add('POST', '/api/mobile/circles/:id/notifications', (ctx) => {
      const player = auth.requireToken(ctx);
      const { circle, mine } = memberOf(player, ctx.params.id ?? '');
      const body = jsonBody(ctx);
      mine.messages = booleanField(body, 'messages') ?? mine.messages;
      mine.calls = booleanField(body, 'calls') ?? mine.calls;
      return { status: 200, body: view(circle, player.playerId) };
    })
    .add('POST', '/api/mobile/circles/:id/sharing', (ctx) => {
      const player = auth.requireToken(ctx);
      const { circle, mine } = memberOf(player, ctx.params.id ?? '');
      const body = jsonBody(ctx);
      if (body.visibility !== undefined) mine.sharing.myLevel = oneOf(textField(body, 'visibility'), sharingOf(circle).choices as string[], 'visibility');
      if (body.location !== undefined) mine.sharing.location = oneOf(textField(body, 'location'), ['None', 'Approximate', 'Precise'], 'location');
      for (const field of ['locationAnyIdentity', 'allowChat'] as const) {
        const value = booleanField(body, field);
        if (value !== undefined) mine.sharing[field] = value;
      }
      const allow = booleanField(body, 'allowConnecting');
      if (allow !== undefined) mine.allowConnecting = allow;
      return { status: 200, body: view(circle, player.playerId) };
    })
    .add('POST', '/api/mobile/circles/:id/introductions/opt-in', (ctx) => {
      const player = auth.requireToken(ctx);
      const { circle, mine } = memberOf(player, ctx.params.id ?? '');
      mine.introductionsOptIn = booleanField(jsonBody(ctx), 'optIn') ?? false;
      return { status: 200, body: view(circle, player.playerId) };
    })
    .add('GET', '/api/mobile/circles/:id/members', (ctx) => {
      const player = auth.requireToken(ctx);
      const { circle } = memberOf(player, ctx.params.id ?? '');
      const page = pageBy(ctx, membersOf(circle.id).filter(seenBy(player.playerId)));
      return { status: 200, body: { items: page.items.map((m) => memberEntry(m, player.playerId)), nextCursor: page.nextCursor } };
    })
    .add('POST', '/api/mobile/circles/:id/members', (ctx) => {
      const player = auth.requireToken(ctx);
      const circle = managed(player, ctx.params.id ?? '');
      const body = jsonBody(ctx);
      const playerId = requiredText(body, 'playerId');
      const role = body.role === undefined || body.role === null ? 'Member' : oneOf(textField(body, 'role'), ROLES, 'role');
      // The same rule as a role change: only the owner makes organizers, and nobody a second owner.
      if (role === 'Owner') throw new HttpError(403, 'The owner stays the owner.', 'not_allowed');
      if (role === 'Organizer' && membershipOf(circle.id, player.playerId)?.role !== 'Owner') throw new HttpError(403, 'Only the owner can do that.', 'not_owner');
      const member = auth.findPlayer(playerId);
      if (!member) throw new HttpError(404, 'No such member.', 'player_not_found');
      if (membershipOf(circle.id, playerId)) throw new HttpError(409, 'Already in this circle.', 'already_member');
      const added = membership(circle.id, playerId, identities.ownIdentitiesOf(member)[0] ?? null, role);
      state().memberships.push(added);
      touch(circle);
      return { status: 200, body: memberEntry(added, player.playerId) };
    })
    .add('POST', '/api/mobile/circles/:id/members/:playerId/role', (ctx) => {
      const player = auth.requireToken(ctx);
      const circle = managed(player, ctx.params.id ?? '');
      const target = membershipOf(circle.id, ctx.params.playerId ?? '');
      if (!target) throw new HttpError(404, 'Not in this circle.', 'member_not_found');
      mayChange(circle, player, target, 'role');
      target.role = oneOf(textField(jsonBody(ctx), 'role'), ['Member', 'Organizer'], 'role');
      return { status: 200, body: memberEntry(target, player.playerId) };
    })
    .add('DELETE', '/api/mobile/circles/:id/members/:playerId', (ctx) => {
      const player = auth.requireToken(ctx);
      const circle = managed(player, ctx.params.id ?? '');
      const target = membershipOf(circle.id, ctx.params.playerId ?? '');
      if (!target) throw new HttpError(404, 'Not in this circle.', 'member_not_found');
      mayChange(circle, player, target, 'remove');
      state().memberships = state().memberships.filter((m) => m !== target);
      touch(circle);
      return { status: 204 };
    })
    .add('POST', '/api/mobile/circles/:id/chat/:playerId', (ctx) => {
      const player = auth.requireToken(ctx);
      const { circle, mine } = memberOf(player, ctx.params.id ?? '');
      const other = membershipOf(circle.id, ctx.params.playerId ?? '');
      // Blocked either way: the one blocked learns no more than that the member is not there.
      const blocked = other !== undefined && (connections.hasBlocked(other.playerId, player.playerId) || connections.hasBlocked(player.playerId, other.playerId));
      if (!other || other.playerId === player.playerId || blocked) throw new HttpError(404, 'Not in this circle.', 'member_not_found');
      if (other.sharing.allowChat === false) throw new HttpError(403, 'They do not take messages here.', 'chat_not_allowed');
      // A chat with one person is a one-to-one conversation: the connection's own when the two
      // are connected, else one kept for the pair, so that the conversation screen can open it.
      const connectionId = connections.between(player.playerId, other.playerId);
      if (connectionId !== null && connections.acceptedSides(connectionId)) {
        return { status: 200, body: { targetKind: 'Connection', targetId: connectionId } };
      }
      return { status: 200, body: { targetKind: 'Connection', targetId: directChatOf(mine, other).id } };
    })
    .add('POST', '/api/mobile/circles/:id/confirm-location-join', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: join(ctx, player, visible(player, ctx.params.id ?? '')) };
    })
    .add('POST', '/api/mobile/circles/:id/dismiss-location-join', (ctx) => {
      const player = auth.requireToken(ctx);
      const circle = visible(player, ctx.params.id ?? '');
      state().suggestions = state().suggestions.filter((s) => !(s.playerId === player.playerId && s.circleId === circle.id));
      return { status: 204 };
    });

  control
    .add('POST', `${CONTROL_PREFIX}/circles`, (ctx) => {
      const body = jsonBody(ctx);
      const circle: StoredCircle = {
        id: textField(body, 'id') ?? randomUUID(),
        name: nameOf(textField(body, 'name')),
        type: body.type === undefined ? 'FriendGroup' : oneOf(textField(body, 'type'), TYPES, 'type'),
        visibility: body.visibility === undefined ? 'InviteOnly' : oneOf(textField(body, 'visibility'), VISIBILITIES, 'visibility'),
        createdUtc: textField(body, 'createdUtc') ?? utcNow(),
        seq: ++state().seq,
        managers: Array.isArray(body.managers) ? body.managers.map(String) : [],
        pictures: 0,
      };
      applyForm(circle, body);
      for (const field of ['isActive', 'ownedByIdentityId', 'ownedByIdentityName', 'imageUrl', 'notificationsOffered', 'connectingAvailable', 'sharingRegime', 'memberVisibility', 'memberVisibilityChoices']) {
        if (field in body) circle[field] = body[field];
      }
      state().circles.push(circle);
      for (const entry of Array.isArray(body.members) ? (body.members as Fields[]) : []) {
        const role = entry.role === undefined ? 'Member' : oneOf(textField(entry, 'role'), ROLES, 'role');
        registry.addMember(circle.id, requiredText(entry, 'playerId'), memberIdentity(entry.identity), role);
      }
      return { status: 200, body: { id: circle.id } };
    })
    .add('POST', `${CONTROL_PREFIX}/circles/:id/members`, (ctx) => {
      const body = jsonBody(ctx);
      if (!registry.exists(ctx.params.id ?? '')) throw new HttpError(404, 'There is no such circle.', 'circle_not_found');
      const role = body.role === undefined ? 'Member' : oneOf(textField(body, 'role'), ROLES, 'role');
      registry.addMember(ctx.params.id ?? '', requiredText(body, 'playerId'), memberIdentity(body.identity), role);
      return { status: 200, body: { ok: true } };
    })
    .add('DELETE', `${CONTROL_PREFIX}/circles/:id/members/:playerId`, ({ params }) => {
      state().memberships = state().memberships.filter((m) => !(m.circleId === params.id && m.playerId === params.playerId));
      return { status: 200, body: { ok: true } };
    })
    .add('PUT', `${CONTROL_PREFIX}/players/:playerId/suggested`, ({ body, params }) => {
      if (!Array.isArray(body)) throw new HttpError(400, 'body must be a list of suggestions', 'invalid_control');
      const playerId = params.playerId ?? '';
      state().suggestions = [
        ...state().suggestions.filter((s) => s.playerId !== playerId),
        ...body.map((s: Fields) => ({ playerId, circleId: requiredText(s, 'circleId'), count: Number(s.count ?? 1) })),
      ];
      return { status: 200, body: { ok: true } };
    })
    .add('PUT', `${CONTROL_PREFIX}/players/:playerId/combined`, ({ body, params }) => {
      if (!Array.isArray(body)) throw new HttpError(400, 'body must be a list of groups', 'invalid_control');
      state().combined.set(
        params.playerId ?? '',
        body.map((g: Fields) => ({
          key: requiredText(g, 'key'),
          type: oneOf(textField(g, 'type'), COMBINED_TYPES, 'type'),
          anchorId: textField(g, 'anchorId') ?? null,
          circleIds: Array.isArray(g.circleIds) ? g.circleIds.map(String) : [],
        })),
      );
      return { status: 200, body: { ok: true } };
    });
};
