import { always, answerAbout, answerOf, count, finite, flag, isRecord, key, list, or, reader, shape, text, type Read } from './answer.ts';
import { instant } from './instant.ts';
import { readPersonIdentity } from './presence.ts';
import { apiPath, request } from './request.ts';

export type IntroductionChannel = 'Any' | 'Chat' | 'Voice' | 'Video' | 'VR' | 'RealLife';

/** The ways to meet an organizer can suggest, in the order the editor offers them. */
export const INTRODUCTION_CHANNELS: readonly IntroductionChannel[] = ['Any', 'Chat', 'Voice', 'Video', 'VR', 'RealLife'];

/** How often a plan runs, in days. */
export const INTRODUCTION_INTERVALS: readonly number[] = [7, 14, 30, 60];

export type IntroductionStatus = 'Pending' | 'Accepted' | 'Met' | 'Declined' | 'Expired';

/**
 * The people of an introduction, field by field: an entry without its player is left out,
 * and a name or picture of another type reads as none.
 */
export const readIntroducedPerson = shape({
  playerId: key(text),
  identity: readPersonIdentity,
  accepted: flag,
});

export type IntroducedPerson = Read<typeof readIntroducedPerson>;

const people = list(readIntroducedPerson, 'playerId');

/** The member's own introduction; one without an id is nothing that could be opened. */
export const readIntroductionSummary = shape({ id: key(text), status: or(text, ''), others: people });
export type IntroductionSummary = Read<typeof readIntroductionSummary>;

export const readIntroductionPlan = shape({
  /** Null when the answer gave no interval it could be read as. */
  everyDays: reader(count.declared, (value) => count(value) || null),
  channel: or(text, ''),
  paused: flag,
  nextRunUtc: instant,
});

export type IntroductionPlan = Read<typeof readIntroductionPlan>;

export const readIntroductionRound = shape({ closesUtc: or(instant, ''), pairingCount: or(count, 0), participantCount: or(count, 0) });
export type IntroductionRound = Read<typeof readIntroductionRound>;

export const readPastRound = shape({
  id: key(text),
  openedUtc: or(instant, ''),
  pairingCount: or(count, 0),
  participantCount: or(count, 0),
  actedOnPercent: finite,
});

export type PastIntroductionRound = Read<typeof readPastRound>;

/** What a circle's introductions look like to one member: a count of another type reads as none, a flag as off. */
export const readCircleIntroductions = shape({
  optedIn: flag,
  optedInCount: or(count, 0),
  mine: readIntroductionSummary,
  plan: readIntroductionPlan,
  canManage: flag,
  currentRound: readIntroductionRound,
  pastRounds: list(readPastRound),
});

export type CircleIntroductions = Read<typeof readCircleIntroductions>;

export const readIntroduction = shape({
  id: key(text),
  circleId: or(text, ''),
  circleName: text,
  status: or(text, ''),
  acceptedByMe: flag,
  channel: or(text, ''),
  expiresUtc: or(instant, ''),
  priorEncounters: or(count, 0),
  others: people,
});

export type Introduction = Read<typeof readIntroduction>;

export const readIntroductions = always(shape({ items: list(readIntroduction) }));

export type PlanChange = { everyDays: number; channel: IntroductionChannel } | { paused: boolean };

/** Whether an answer is a circle's introductions state (the plan calls may answer with less). */
export function isIntroductionsState(answer: unknown): boolean {
  return isRecord(answer) && typeof answer.optedInCount === 'number';
}

function stateOf(answer: unknown): CircleIntroductions {
  return answerOf(readCircleIntroductions, answer, 'the introductions of a circle');
}

function introductionOf(answer: unknown, id: string): Introduction {
  return answerAbout(readIntroduction, answer, 'an introduction', id);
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
  return readIntroductions(await request('/api/mobile/introductions', { token })).items;
}

export async function fetchIntroduction(token: string, id: string): Promise<Introduction> {
  return introductionOf(await request(apiPath`/api/mobile/introductions/${id}`, { token }), id);
}

export async function acceptIntroduction(token: string, id: string): Promise<Introduction> {
  return introductionOf(await request(apiPath`/api/mobile/introductions/${id}/accept`, { method: 'POST', token }), id);
}

export async function declineIntroduction(token: string, id: string): Promise<Introduction> {
  return introductionOf(await request(apiPath`/api/mobile/introductions/${id}/decline`, { method: 'POST', token }), id);
}

export async function introductionMet(token: string, id: string, type = 'RealWorld'): Promise<Introduction> {
  return introductionOf(await request(apiPath`/api/mobile/introductions/${id}/met`, { method: 'POST', token, body: { type } }), id);
}
