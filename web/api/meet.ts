import { fieldsOf, finiteOf, isRecord, recordsWithIds, textOf, type Fields } from './answer.ts';
import { mapEncounter, type Encounter } from './encounters.ts';
import { personIdentity, type PersonIdentity } from './presence.ts';
import { ApiError, apiPath, request } from './request.ts';

// Meet requests between two connections: asked, answered, positions exchanged while
// accepted, ended.

export type MeetRole = 'requester' | 'target';

export interface MeetPosition {
  latitude: number;
  longitude: number;
  accuracyMeters: number | null;
}

export interface MeetRealLife {
  live: boolean;
  seconds: number;
  sessionId: string | null;
}

export interface MeetRecord {
  id: string;
  connectionId: string;
  /** `Pending`, `Accepted`, `Declined`, `Expired`, or another value once ended. */
  status: string;
  role: MeetRole;
  other: { playerId: string; identity: PersonIdentity | null };
  mine: MeetPosition | null;
  theirs: MeetPosition | null;
  distanceMeters: number | null;
  encounter: Encounter | null;
  realLife: MeetRealLife | null;
}

export const OPEN_MEET_STATUSES: readonly string[] = ['Pending', 'Accepted'];

export function isMeetOpen(record: Pick<MeetRecord, 'status'>): boolean {
  return OPEN_MEET_STATUSES.includes(record.status);
}



function position(value: unknown): MeetPosition | null {
  if (!isRecord(value)) return null;
  const latitude = finiteOf(value.latitude);
  const longitude = finiteOf(value.longitude);
  if (latitude === null || longitude === null) return null;
  return { latitude, longitude, accuracyMeters: finiteOf(value.accuracyMeters) };
}

function realLife(value: unknown): MeetRealLife | null {
  if (!isRecord(value)) return null;
  return { live: value.live === true, seconds: finiteOf(value.seconds) ?? 0, sessionId: textOf(value, 'sessionId') };
}

/** Whether an answer is a meet record at all: actions may answer something else (an encounter). */
export function isMeetAnswer(answer: unknown): answer is Fields {
  return isRecord(answer) && typeof answer.role === 'string';
}

export function mapMeet(answer: unknown): MeetRecord {
  if (!isMeetAnswer(answer) || textOf(answer, 'id') === null) throw new ApiError('parse', 'The backend answered a meet request without its fields');
  const other = isRecord(answer.other) ? answer.other : {};
  return {
    id: textOf(answer, 'id') ?? '',
    connectionId: textOf(answer, 'connectionId') ?? '',
    status: textOf(answer, 'status') ?? '',
    role: answer.role === 'target' ? 'target' : 'requester',
    other: { playerId: textOf(other, 'playerId') ?? '', identity: personIdentity(other.identity) },
    mine: position(answer.mine),
    theirs: position(answer.theirs),
    distanceMeters: finiteOf(answer.distanceMeters),
    encounter: isRecord(answer.encounter) && typeof answer.encounter.id === 'string' ? mapEncounter(answer.encounter as unknown as Encounter) : null,
    realLife: realLife(answer.realLife),
  };
}

export async function requestMeet({ token, connectionId }: { token: string; connectionId: string }): Promise<MeetRecord> {
  return mapMeet(await request('/api/mobile/meet/requests', { method: 'POST', token, body: { connectionId } }));
}

export async function fetchMeet({ token, id }: { token: string; id: string }): Promise<MeetRecord> {
  return mapMeet(await request(apiPath`/api/mobile/meet/requests/${id}`, { token }));
}

export async function fetchActiveMeets({ token }: { token: string }): Promise<MeetRecord[]> {
  const answer = await request('/api/mobile/meet/active', { token });
  return recordsWithIds(fieldsOf(answer).items).filter(isMeetAnswer).map(mapMeet);
}

/** The record the backend answered, or null when it answered something else (fetch it again then). */
async function meetAction(token: string, id: string, action: 'accept' | 'decline' | 'end'): Promise<MeetRecord | null> {
  const answer = await request(apiPath`/api/mobile/meet/requests/${id}/${action}`, { method: 'POST', token });
  return isMeetAnswer(answer) ? mapMeet(answer) : null;
}

export function acceptMeet({ token, id }: { token: string; id: string }): Promise<MeetRecord | null> {
  return meetAction(token, id, 'accept');
}

export function declineMeet({ token, id }: { token: string; id: string }): Promise<MeetRecord | null> {
  return meetAction(token, id, 'decline');
}

export function endMeet({ token, id }: { token: string; id: string }): Promise<MeetRecord | null> {
  return meetAction(token, id, 'end');
}

export async function reportMeetPosition({
  token,
  id,
  latitude,
  longitude,
  accuracyMeters,
}: {
  token: string;
  id: string;
  latitude: number;
  longitude: number;
  accuracyMeters: number | null;
}): Promise<MeetRecord> {
  return mapMeet(
    await request(apiPath`/api/mobile/meet/requests/${id}/position`, { method: 'POST', token, body: { latitude, longitude, accuracyMeters } }),
  );
}
