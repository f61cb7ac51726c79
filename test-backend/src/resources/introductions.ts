import { randomUUID } from 'node:crypto';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import { circleRecordsFor } from './circleRecords.ts';
import { connectionsFor } from './connections.ts';
import { booleanField, jsonBody, numberField, requiredText, textField, utcNow } from './fields.ts';
import { identitiesFor } from './identities.ts';
import type { Resource } from './resource.ts';
import { allowIntroductionTalk } from './talk.ts';

const CHANNELS = ['Any', 'Chat', 'Voice', 'Video', 'VR', 'RealLife'];
const INTERVALS = [7, 14, 30, 60];
const DAY_MS = 86_400_000;
/** Below this many introductions a round reports no percentage (too few to stay anonymous). */
const REPORTABLE_PAIRS = 3;
const MET_TYPES = ['RealWorld', 'Chat', 'Voice', 'Video', 'VR'];

interface Plan {
  everyDays: number;
  channel: string;
  paused: boolean;
  identityId: string;
}

interface Round {
  id: string;
  circleId: string;
  openedUtc: string;
  closesUtc: string;
  pairingCount: number;
  participantCount: number;
  open: boolean;
  actedOnPercent: number | null;
}

interface Person {
  playerId: string;
  identity: { id: string; nickname: string; imageUrl: string | null } | null;
  accepted: boolean;
}

interface StoredIntroduction {
  id: string;
  circleId: string;
  roundId: string;
  status: string;
  channel: string;
  expiresUtc: string;
  priorEncounters: number;
  people: Person[];
}

interface IntroductionState {
  plans: Map<string, Plan>;
  rounds: Round[];
  introductions: StoredIntroduction[];
}

function oneOf<T>(value: T | undefined, allowed: readonly T[], field: string): T {
  if (value === undefined || !allowed.includes(value)) throw new HttpError(400, `${field} is one of ${allowed.join(', ')}.`, 'invalid_field');
  return value;
}

/**
 * Introductions: a circle's plan (PUT/DELETE circles/:id/introductions), rounds started with
 * run-now, which pair the members who take part (a trio when their number is odd), and each
 * introduction's answers (accept, decline, met). Test drivers: PATCH
 * /__control/introductions/:id {status?, priorEncounters?, expiresUtc?}; POST
 * /__control/circles/:id/introductions/rounds {openedUtc, pairingCount, participantCount,
 * actedOnPercent} adds a past round.
 */
export const introductions: Resource = (router, store, control) => {
  const auth = authFor(store);
  const identities = identitiesFor(store);
  const circles = circleRecordsFor(store);
  const connections = connectionsFor(store);
  const state = store.slice<IntroductionState>('introductions', () => ({ plans: new Map(), rounds: [], introductions: [] }));

  function member(player: Player, circleId: string): void {
    if (!circles.exists(circleId)) throw new HttpError(404, 'There is no such circle.', 'circle_not_found');
    if (!circles.isMember(circleId, player.playerId)) throw new HttpError(403, 'You are not in this circle.', 'not_member');
  }

  function manager(player: Player, circleId: string): void {
    member(player, circleId);
    if (!circles.canManage(circleId, player.playerId)) throw new HttpError(403, 'Only organizers can do that.', 'not_organizer');
  }

  const openRound = (circleId: string) => state().rounds.find((r) => r.circleId === circleId && r.open);

  function nextRunUtc(circleId: string, plan: Plan): string {
    const last = state().rounds.filter((r) => r.circleId === circleId).at(-1);
    const from = last ? Date.parse(last.openedUtc) : Date.now();
    return utcNow(from + plan.everyDays * DAY_MS);
  }

  function stateFor(player: Player, circleId: string) {
    const plan = state().plans.get(circleId);
    const optedIn = circles.introductionsOptedIn(circleId);
    const round = openRound(circleId);
    const mine = [...state().introductions]
      .reverse()
      .find((i) => i.circleId === circleId && i.people.some((p) => p.playerId === player.playerId));
    return {
      optedIn: optedIn.some((m) => m.playerId === player.playerId),
      optedInCount: optedIn.length,
      mine: mine ? { id: mine.id, status: mine.status, others: othersOf(mine, player.playerId) } : null,
      plan: plan ? { everyDays: plan.everyDays, channel: plan.channel, paused: plan.paused, nextRunUtc: plan.paused ? null : nextRunUtc(circleId, plan) } : null,
      canManage: circles.canManage(circleId, player.playerId),
      currentRound: round ? { closesUtc: round.closesUtc, pairingCount: round.pairingCount, participantCount: round.participantCount } : null,
      pastRounds: state()
        .rounds.filter((r) => r.circleId === circleId && !r.open)
        .reverse()
        .map(({ id, openedUtc, pairingCount, participantCount, actedOnPercent }) => ({ id, openedUtc, pairingCount, participantCount, actedOnPercent })),
    };
  }

  function othersOf(intro: StoredIntroduction, viewer: string) {
    return intro.people
      .filter((p) => p.playerId !== viewer)
      .map((p) => ({ playerId: p.playerId, identity: p.identity, accepted: p.accepted }));
  }

  function view(intro: StoredIntroduction, viewer: string) {
    return {
      id: intro.id,
      circleId: intro.circleId,
      circleName: circles.describe(intro.circleId)?.name ?? null,
      status: intro.status,
      acceptedByMe: intro.people.some((p) => p.playerId === viewer && p.accepted),
      channel: intro.channel,
      expiresUtc: intro.expiresUtc,
      priorEncounters: intro.priorEncounters,
      others: othersOf(intro, viewer),
    };
  }

  function closeRound(round: Round): void {
    round.open = false;
    const intros = state().introductions.filter((i) => i.roundId === round.id);
    const acted = intros.filter((i) => i.status === 'Accepted' || i.status === 'Met').length;
    round.actedOnPercent = intros.length < REPORTABLE_PAIRS ? null : Math.round((acted / intros.length) * 100);
    for (const intro of intros) if (intro.status === 'Pending') intro.status = 'Expired';
  }

  function runRound(circleId: string, plan: Plan): void {
    const current = openRound(circleId);
    if (current) closeRound(current);
    const people = circles.introductionsOptedIn(circleId);
    // Two who are blocked either way are never introduced: the one blocked must not see the other.
    const apart = (a: (typeof people)[number], b: (typeof people)[number]) =>
      connections.hasBlocked(a.playerId, b.playerId) || connections.hasBlocked(b.playerId, a.playerId);
    const groups: Array<typeof people> = [];
    const waiting = [...people];
    const left: typeof people = [];
    while (waiting.length > 0) {
      const first = waiting.shift() as (typeof people)[number];
      const partner = waiting.findIndex((other) => !apart(first, other));
      if (partner < 0) left.push(first);
      else groups.push([first, ...waiting.splice(partner, 1)]);
    }
    // Nobody else is left out: one without a partner joins a group where nobody is apart from them.
    for (const person of left) groups.find((group) => group.every((other) => !apart(person, other)))?.push(person);
    const now = Date.now();
    const round: Round = {
      id: randomUUID(),
      circleId,
      openedUtc: utcNow(now),
      closesUtc: utcNow(now + 7 * DAY_MS),
      pairingCount: groups.length,
      participantCount: groups.reduce((sum, g) => sum + g.length, 0),
      open: true,
      actedOnPercent: null,
    };
    state().rounds.push(round);
    const name = circles.describe(circleId)?.name ?? '';
    for (const group of groups) {
      const intro: StoredIntroduction = {
        id: randomUUID(),
        circleId,
        roundId: round.id,
        status: 'Pending',
        channel: plan.channel,
        expiresUtc: round.closesUtc,
        priorEncounters: 0,
        people: group.map((p) => ({ playerId: p.playerId, identity: p.identity, accepted: false })),
      };
      state().introductions.push(intro);
      allowIntroductionTalk(store, intro.id, name, group.map((p) => p.playerId));
    }
  }

  function introductionOf(player: Player, id: string): StoredIntroduction {
    const intro = state().introductions.find((i) => i.id === id);
    if (!intro || !intro.people.some((p) => p.playerId === player.playerId)) {
      throw new HttpError(404, 'There is no such introduction.', 'introduction_not_found');
    }
    return intro;
  }

  function answering(player: Player, id: string): { intro: StoredIntroduction; me: Person } {
    const intro = introductionOf(player, id);
    const me = intro.people.find((p) => p.playerId === player.playerId) as Person;
    if (intro.status !== 'Pending') {
      throw new HttpError(409, 'This introduction is closed.', 'introduction_closed');
    }
    return { intro, me };
  }

  const circleId = (params: Record<string, string>) => params.id ?? '';

  router
    .add('GET', '/api/mobile/circles/:id/introductions', (ctx) => {
      const player = auth.requireToken(ctx);
      member(player, circleId(ctx.params));
      return { status: 200, body: stateFor(player, circleId(ctx.params)) };
    })
    .add('PUT', '/api/mobile/circles/:id/introductions', (ctx) => {
      const player = auth.requireToken(ctx);
      const id = circleId(ctx.params);
      manager(player, id);
      const body = jsonBody(ctx);
      const identityId = identities.actingAs(player, requiredText(body, 'identityId')).id;
      const existing = state().plans.get(id);
      const paused = booleanField(body, 'paused');
      if (body.everyDays === undefined && paused !== undefined) {
        if (!existing) throw new HttpError(404, 'This circle has no introductions plan.', 'no_plan');
        existing.paused = paused;
        existing.identityId = identityId;
      } else {
        const everyDays = oneOf(numberField(body, 'everyDays'), INTERVALS, 'everyDays');
        const channel = oneOf(textField(body, 'channel'), CHANNELS, 'channel');
        state().plans.set(id, { everyDays, channel, paused: paused ?? existing?.paused ?? false, identityId });
      }
      return { status: 200, body: stateFor(player, id) };
    })
    .add('DELETE', '/api/mobile/circles/:id/introductions', (ctx) => {
      const player = auth.requireToken(ctx);
      const id = circleId(ctx.params);
      manager(player, id);
      state().plans.delete(id);
      return { status: 204 };
    })
    .add('POST', '/api/mobile/circles/:id/introductions/run-now', (ctx) => {
      const player = auth.requireToken(ctx);
      const id = circleId(ctx.params);
      manager(player, id);
      const plan = state().plans.get(id);
      if (!plan) throw new HttpError(409, 'Set up introductions first.', 'no_plan');
      runRound(id, plan);
      return { status: 200, body: stateFor(player, id) };
    })
    .add('GET', '/api/mobile/introductions', (ctx) => {
      const player = auth.requireToken(ctx);
      const mine = state().introductions.filter((i) => i.people.some((p) => p.playerId === player.playerId));
      return { status: 200, body: { items: mine.map((i) => view(i, player.playerId)) } };
    })
    .add('GET', '/api/mobile/introductions/:id', (ctx) => {
      const player = auth.requireToken(ctx);
      return { status: 200, body: view(introductionOf(player, ctx.params.id ?? ''), player.playerId) };
    })
    .add('POST', '/api/mobile/introductions/:id/accept', (ctx) => {
      const player = auth.requireToken(ctx);
      const { intro, me } = answering(player, ctx.params.id ?? '');
      me.accepted = true;
      if (intro.people.every((p) => p.accepted)) intro.status = 'Accepted';
      return { status: 200, body: view(intro, player.playerId) };
    })
    .add('POST', '/api/mobile/introductions/:id/decline', (ctx) => {
      const player = auth.requireToken(ctx);
      const { intro } = answering(player, ctx.params.id ?? '');
      intro.status = 'Declined';
      return { status: 200, body: view(intro, player.playerId) };
    })
    .add('POST', '/api/mobile/introductions/:id/met', (ctx) => {
      const player = auth.requireToken(ctx);
      const intro = introductionOf(player, ctx.params.id ?? '');
      oneOf(textField(jsonBody(ctx), 'type') ?? 'RealWorld', MET_TYPES, 'type');
      if (intro.status !== 'Accepted' && intro.status !== 'Met') {
        throw new HttpError(409, 'Both of you need to say yes first.', 'introduction_not_accepted');
      }
      intro.status = 'Met';
      return { status: 200, body: view(intro, player.playerId) };
    });

  control
    .add('PATCH', `${CONTROL_PREFIX}/introductions/:id`, (ctx) => {
      const intro = state().introductions.find((i) => i.id === ctx.params.id);
      if (!intro) throw new HttpError(404, 'There is no such introduction.', 'introduction_not_found');
      const body = jsonBody(ctx);
      intro.status = textField(body, 'status') ?? intro.status;
      intro.priorEncounters = numberField(body, 'priorEncounters') ?? intro.priorEncounters;
      intro.expiresUtc = textField(body, 'expiresUtc') ?? intro.expiresUtc;
      return { status: 200, body: { ok: true } };
    })
    .add('POST', `${CONTROL_PREFIX}/circles/:id/introductions/rounds`, (ctx) => {
      const body = jsonBody(ctx);
      const round: Round = {
        id: randomUUID(),
        circleId: ctx.params.id ?? '',
        openedUtc: requiredText(body, 'openedUtc'),
        closesUtc: requiredText(body, 'openedUtc'),
        pairingCount: numberField(body, 'pairingCount') ?? 0,
        participantCount: numberField(body, 'participantCount') ?? 0,
        open: false,
        actedOnPercent: body.actedOnPercent === null ? null : (numberField(body, 'actedOnPercent') ?? null),
      };
      state().rounds.unshift(round);
      return { status: 200, body: { id: round.id } };
    });
};
