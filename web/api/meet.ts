import { always, answerAbout, answerOf, finite, flag, key, list, or, reader, shape, text, type Read } from './answer.ts';
import { readEncounter } from './encounters.ts';
import { readPersonIdentity } from './presence.ts';
import { apiPath, request } from './request.ts';

// Meet requests between two connections: asked, answered, positions exchanged while
// accepted, ended.

export type MeetRole = 'requester' | 'target';

export const readMeetPosition = shape({ latitude: key(finite), longitude: key(finite), accuracyMeters: finite });
export type MeetPosition = Read<typeof readMeetPosition>;

// An answer is a meet record only with its role: actions may answer something else (an encounter).
const role = reader({ kind: 'oneOf', values: ['requester', 'target'] }, (value): MeetRole | null =>
  typeof value === 'string' ? (value === 'target' ? 'target' : 'requester') : null,
);

export const readMeet = shape({
  id: key(text),
  connectionId: or(text, ''),
  /** `Pending`, `Accepted`, `Declined`, `Expired`, or another value once ended. */
  status: or(text, ''),
  role: key(role),
  other: always(shape({ playerId: or(text, ''), identity: readPersonIdentity })),
  mine: readMeetPosition,
  theirs: readMeetPosition,
  distanceMeters: finite,
  encounter: readEncounter,
  realLife: shape({ live: flag, seconds: or(finite, 0), sessionId: text }),
});

export type MeetRecord = Read<typeof readMeet>;
export type MeetRealLife = NonNullable<MeetRecord['realLife']>;

export const readActiveMeets = always(shape({ items: list(readMeet) }));

export const OPEN_MEET_STATUSES: readonly string[] = ['Pending', 'Accepted'];

export function isMeetOpen(record: Pick<MeetRecord, 'status'>): boolean {
  return OPEN_MEET_STATUSES.includes(record.status);
}

function mapMeet(answer: unknown): MeetRecord {
  return answerOf(readMeet, answer, 'a meet request');
}

export async function requestMeet({ token, connectionId }: { token: string; connectionId: string }): Promise<MeetRecord> {
  return mapMeet(await request('/api/mobile/meet/requests', { method: 'POST', token, body: { connectionId } }));
}

export async function fetchMeet({ token, id }: { token: string; id: string }): Promise<MeetRecord> {
  return answerAbout(readMeet, await request(apiPath`/api/mobile/meet/requests/${id}`, { token }), 'a meet request', id);
}

export async function fetchActiveMeets({ token }: { token: string }): Promise<MeetRecord[]> {
  return readActiveMeets(await request('/api/mobile/meet/active', { token })).items;
}

/** The record the backend answered, or null when it answered something else (fetch it again then). */
async function meetAction(token: string, id: string, action: 'accept' | 'decline' | 'end'): Promise<MeetRecord | null> {
  const answer = await request(apiPath`/api/mobile/meet/requests/${id}/${action}`, { method: 'POST', token });
  const record = readMeet(answer);
  // Another meet request's record says nothing of this one: it is fetched again like any other answer.
  return record?.id === id ? record : null;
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
  const answer = await request(apiPath`/api/mobile/meet/requests/${id}/position`, { method: 'POST', token, body: { latitude, longitude, accuracyMeters } });
  return answerAbout(readMeet, answer, 'a meet request', id);
}
