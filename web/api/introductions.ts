import { countOf, fieldsOf, finiteOf, isRecord, recordOf, recordsOf, recordsWithIds, textOf, type Fields } from './answer.ts';
import { apiPath, request, utcInstantOrNull } from './request.ts';

export type IntroductionChannel = 'Any' | 'Chat' | 'Voice' | 'Video' | 'VR' | 'RealLife';

/** The ways to meet an organizer can suggest, in the order the editor offers them. */
export const INTRODUCTION_CHANNELS: readonly IntroductionChannel[] = ['Any', 'Chat', 'Voice', 'Video', 'VR', 'RealLife'];

/** How often a plan runs, in days. */
export const INTRODUCTION_INTERVALS: readonly number[] = [7, 14, 30, 60];

export type IntroductionStatus = 'Pending' | 'Accepted' | 'Met' | 'Declined' | 'Expired';

export interface IntroducedPerson {
  playerId: string;
  identity?: { id: string; nickname: string; imageUrl?: string | null } | null;
  accepted: boolean;
}

export interface IntroductionSummary {
  id: string;
  status: IntroductionStatus | string;
  others: IntroducedPerson[];
}

export interface IntroductionPlan {
  /** Null when the answer gave no interval it could be read as. */
  everyDays: number | null;
  channel: IntroductionChannel | string;
  paused: boolean;
  nextRunUtc: string | null;
}

export interface IntroductionRound {
  closesUtc: string;
  pairingCount: number;
  participantCount: number;
}

export interface PastIntroductionRound {
  id: string;
  openedUtc: string;
  pairingCount: number;
  participantCount: number;
  actedOnPercent: number | null;
}

/** What a circle's introductions look like to one member. */
export interface CircleIntroductions {
  optedIn: boolean;
  optedInCount: number;
  mine: IntroductionSummary | null;
  plan: IntroductionPlan | null;
  canManage: boolean;
  currentRound: IntroductionRound | null;
  pastRounds: PastIntroductionRound[];
}

export interface Introduction {
  id: string;
  circleId: string;
  circleName: string | null;
  status: IntroductionStatus | string;
  acceptedByMe: boolean;
  channel: IntroductionChannel | string;
  expiresUtc: string;
  priorEncounters: number;
  others: IntroducedPerson[];
}

export type PlanChange = { everyDays: number; channel: IntroductionChannel } | { paused: boolean };

/** Whether an answer is a circle's introductions state (the plan calls may answer with less). */
export function isIntroductionsState(answer: unknown): answer is CircleIntroductions {
  return isRecord(answer) && typeof answer.optedInCount === 'number';
}

/** The member's own introduction; one without an id is nothing that could be opened. */
function summaryOf(value: unknown): IntroductionSummary | null {
  const fields = fieldsOf(value);
  const id = textOf(fields, 'id');
  return id === null ? null : { id, status: textOf(fields, 'status') ?? '', others: peopleOf(fields.others) };
}

function planOf(value: unknown): IntroductionPlan | null {
  if (!isRecord(value)) return null;
  return {
    everyDays: countOf(value.everyDays) || null,
    channel: textOf(value, 'channel') ?? '',
    paused: value.paused === true,
    nextRunUtc: utcInstantOrNull(textOf(value, 'nextRunUtc')),
  };
}

function roundOf(value: unknown): IntroductionRound | null {
  if (!isRecord(value)) return null;
  return {
    closesUtc: utcInstantOrNull(textOf(value, 'closesUtc')) ?? '',
    pairingCount: countOf(value.pairingCount) ?? 0,
    participantCount: countOf(value.participantCount) ?? 0,
  };
}

function pastRoundOf(fields: Fields): PastIntroductionRound {
  return {
    id: textOf(fields, 'id') ?? '',
    openedUtc: utcInstantOrNull(textOf(fields, 'openedUtc')) ?? '',
    pairingCount: countOf(fields.pairingCount) ?? 0,
    participantCount: countOf(fields.participantCount) ?? 0,
    actedOnPercent: finiteOf(fields.actedOnPercent),
  };
}

/** A circle's introductions field by field: a count of another type reads as none, a flag as off. */
function stateOf(answer: unknown): CircleIntroductions {
  const fields = recordOf<Fields>(answer, 'the introductions of a circle');
  return {
    optedIn: fields.optedIn === true,
    optedInCount: countOf(fields.optedInCount) ?? 0,
    mine: summaryOf(fields.mine),
    plan: planOf(fields.plan),
    canManage: fields.canManage === true,
    currentRound: roundOf(fields.currentRound),
    pastRounds: recordsWithIds(fields.pastRounds).map(pastRoundOf),
  };
}

/**
 * The people of an introduction, field by field: an entry without its player is left out,
 * and a name or picture of another type reads as none.
 */
function peopleOf(value: unknown): IntroducedPerson[] {
  return recordsOf(value).flatMap((entry) => {
    const playerId = textOf(entry, 'playerId');
    if (playerId === null) return [];
    const identity = isRecord(entry.identity) ? entry.identity : null;
    const identityId = identity === null ? null : textOf(identity, 'id');
    return [
      {
        playerId,
        identity:
          identity === null || identityId === null
            ? null
            : { id: identityId, nickname: textOf(identity, 'nickname') ?? '', imageUrl: textOf(identity, 'imageUrl') },
        accepted: entry.accepted === true,
      },
    ];
  });
}

function introductionOf(answer: unknown): Introduction {
  const raw = recordOf<Introduction>(answer, 'an introduction');
  const fields = raw as unknown as Record<string, unknown>;
  return {
    ...raw,
    circleName: textOf(fields, 'circleName'),
    status: textOf(fields, 'status') ?? '',
    channel: textOf(fields, 'channel') ?? '',
    acceptedByMe: fields.acceptedByMe === true,
    priorEncounters: countOf(fields.priorEncounters) ?? 0,
    others: peopleOf(raw.others),
  };
}

export async function fetchCircleIntroductions(token: string, circleId: string): Promise<CircleIntroductions> {
  return stateOf(await request(apiPath`/api/mobile/circles/${circleId}/introductions`, { token }));
}

/** The answer is the new state when the backend sends one, else null (load it again). */
export async function upsertIntroductionPlan(
  token: string,
  circleId: string,
  identityId: string,
  change: PlanChange,
): Promise<CircleIntroductions | null> {
  const answer = await request(apiPath`/api/mobile/circles/${circleId}/introductions`, {
    method: 'PUT',
    token,
    body: { identityId, ...change },
  });
  return isIntroductionsState(answer) ? stateOf(answer) : null;
}

export async function deleteIntroductionPlan(token: string, circleId: string): Promise<void> {
  await request(apiPath`/api/mobile/circles/${circleId}/introductions`, { method: 'DELETE', token });
}

export async function runIntroductionsNow(token: string, circleId: string): Promise<CircleIntroductions | null> {
  const answer = await request(apiPath`/api/mobile/circles/${circleId}/introductions/run-now`, { method: 'POST', token });
  return isIntroductionsState(answer) ? stateOf(answer) : null;
}

export async function fetchMyIntroductions(token: string): Promise<Introduction[]> {
  const answer = await request<{ items?: unknown }>('/api/mobile/introductions', { token });
  return recordsWithIds(answer?.items).map(introductionOf);
}

export async function fetchIntroduction(token: string, id: string): Promise<Introduction> {
  return introductionOf(await request(apiPath`/api/mobile/introductions/${id}`, { token }));
}

export async function acceptIntroduction(token: string, id: string): Promise<Introduction> {
  return introductionOf(await request(apiPath`/api/mobile/introductions/${id}/accept`, { method: 'POST', token }));
}

export async function declineIntroduction(token: string, id: string): Promise<Introduction> {
  return introductionOf(await request(apiPath`/api/mobile/introductions/${id}/decline`, { method: 'POST', token }));
}

export async function introductionMet(token: string, id: string, type = 'RealWorld'): Promise<Introduction> {
  return introductionOf(await request(apiPath`/api/mobile/introductions/${id}/met`, { method: 'POST', token, body: { type } }));
}
