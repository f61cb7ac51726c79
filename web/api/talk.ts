import {
  always,
  answerOf,
  anyText,
  count,
  finite,
  flag,
  items,
  key,
  list,
  maybe,
  oneOf,
  optional,
  or,
  reader,
  shape,
  text,
  type Read,
} from './answer.ts';
import { instant } from './instant.ts';
import { page, withQuery, type Page } from './query.ts';
import { ApiError, apiPath, request } from './request.ts';

export type TalkTargetKind = 'Connection' | 'Circle' | 'Introduction';
export type TalkMode = 'Text' | 'Voice' | 'Video';
export type TalkRecordMode = TalkMode | 'RealLife';

export const TALK_TARGET_KINDS: readonly TalkTargetKind[] = ['Connection', 'Circle', 'Introduction'];
export const TALK_MODES: readonly TalkMode[] = ['Text', 'Voice', 'Video'];
export const TALK_RECORD_MODES: readonly TalkRecordMode[] = ['Text', 'Voice', 'Video', 'RealLife'];

/** The modes of a list the client knows; anything else in it is left out. */
const modes = items(oneOf(TALK_RECORD_MODES));

// Every record from the backend is read by these shapes: a name, a text, a count or a time of
// another type reads as missing, a flag that is no flag as off, and its times as UTC.

export const readTalkParticipant = shape({
  playerId: key(text),
  identityId: or(text, ''),
  name: or(text, ''),
  isMe: flag,
  joinedUtc: or(instant, ''),
  leftUtc: instant,
  talkSeconds: or(count, 0),
  modesUsed: modes,
  consentedToDeletion: flag,
});

export type TalkParticipant = Read<typeof readTalkParticipant>;

// A mute names the member it silences; one that names nobody silences nobody.
export const readTalkMute = shape({ id: or(text, ''), playerId: key(text), forEveryone: flag, byPlayerId: or(text, ''), byName: optional(text) });
export type TalkMute = Read<typeof readTalkMute>;

export const readTalkRealLife = shape({ live: flag, seconds: or(count, 0), startedUtc: or(instant, ''), endedUtc: instant, lastEvidenceUtc: instant });
export type TalkRealLife = Read<typeof readTalkRealLife>;

export const readTalkAttachment = shape({ type: or(text, ''), url: text, thumbUrl: text, title: text });
export type TalkAttachment = Read<typeof readTalkAttachment>;

export const readTranscriptLine = shape({
  utc: or(instant, ''),
  name: or(text, ''),
  mode: or(text, ''),
  text: text,
  attachments: items(readTalkAttachment),
});

export type TalkTranscriptLine = Read<typeof readTranscriptLine>;

export const readTalkRecording = shape({ id: key(text), mode: or(text, ''), url: text, startedUtc: or(instant, ''), durationSeconds: or(finite, 0) });
export type TalkRecording = Read<typeof readTalkRecording>;

export const readTalkSession = shape({
  id: or(text, ''),
  name: text,
  targetKind: or(text, ''),
  targetId: or(text, ''),
  targetName: or(text, ''),
  startedUtc: or(instant, ''),
  endedUtc: instant,
  modesUsed: modes,
  participants: list(readTalkParticipant, 'playerId'),
  canManage: flag,
  mutes: items(readTalkMute),
  transcriptionStopped: flag,
  transcriptionStoppedUtc: instant,
  recordingLive: flag,
  realLife: readTalkRealLife,
  summary: text,
  summaryUtc: instant,
  language: text,
  translatedTo: text,
  // Lists the screens walk through are lists of records, whatever the answer held there.
  transcript: maybe(reader({ ...items(readTranscriptLine).declared, fallback: undefined }, (value) => (value === null ? null : items(readTranscriptLine)(value)))),
  pendingTranscripts: or(count, 0),
  recordings: optional(list(readTalkRecording)),
  deletedUtc: instant,
  deletionConsents: or(count, 0),
  myDeletionConsent: flag,
});

export type TalkSession = Read<typeof readTalkSession>;

/** The one reading every conversation record from the backend passes; anything but a record reads as one of no fields. */
export const mapTalkSession = always(readTalkSession);

/**
 * The record a call about the record `id` answers: one without an id is that one, read as far
 * as it goes; one that names another record says nothing about this one and is unreadable (see
 * `answerAbout`).
 */
function sessionAbout(answer: unknown, id: string): TalkSession {
  const record = mapTalkSession(answer);
  if (record.id === '') return { ...record, id };
  if (record.id !== id) throw new ApiError('parse', `The backend answered a conversation record about another one than ${id}`);
  return record;
}

export const readTalkRef = shape({ type: key(anyText), id: key(anyText) });
export type TalkRef = Read<typeof readTalkRef>;

export const readTalkOpening = always(
  shape({
    channel: or(readTalkRef, { type: '', id: '' }),
    call: readTalkRef,
    session: readTalkSession,
    targetName: or(text, ''),
  }),
);

export type TalkOpening = Read<typeof readTalkOpening>;

/** Connecting (and remembering) an empty key or user would only fail later, and less plainly. */
export const readTalkToken = shape({ token: key(text), apiKey: key(text), userId: key(text) });
export type TalkToken = Read<typeof readTalkToken>;

export async function fetchTalkToken(token: string, identityId: string): Promise<TalkToken> {
  return answerOf(readTalkToken, await request(withQuery('/api/mobile/talk/token', { identityId }), { token }), 'a talk token');
}

export interface OpenTalkInput {
  gameSessionId?: string | null;
  targetKind: TalkTargetKind;
  targetId: string;
  identityId: string;
  mode: TalkMode;
  language: string;
  startIfNone?: boolean;
}

function withoutAbsent(fields: Record<string, unknown>): Record<string, unknown> {
  return Object.fromEntries(Object.entries(fields).filter(([, value]) => value !== undefined && value !== null));
}

export async function openTalk(token: string, input: OpenTalkInput): Promise<TalkOpening> {
  return readTalkOpening(await request('/api/mobile/talk/open', { method: 'POST', token, body: withoutAbsent({ ...input }), timeoutMs: 30_000 }));
}

export interface HeartbeatInput {
  gameSessionId?: string | null;
  sessionId: string;
  mode: TalkMode;
  talkSeconds: number;
}

export async function talkHeartbeat(token: string, input: HeartbeatInput): Promise<TalkSession> {
  return sessionAbout(await request('/api/mobile/talk/heartbeat', { method: 'POST', token, body: withoutAbsent({ ...input }) }), input.sessionId);
}

export async function leaveTalk(token: string, sessionId: string): Promise<void> {
  await request('/api/mobile/talk/leave', { method: 'POST', token, body: { sessionId } });
}

export async function endTalkSession(token: string, sessionId: string): Promise<TalkSession> {
  return sessionAbout(await request('/api/mobile/talk/end', { method: 'POST', token, body: { sessionId } }), sessionId);
}

export async function newTalkSession(token: string, body: Record<string, unknown>): Promise<TalkSession> {
  return mapTalkSession(await request('/api/mobile/talk/sessions/new', { method: 'POST', token, body, timeoutMs: 30_000 }));
}

export interface TalkSessionsQuery {
  modes?: readonly TalkRecordMode[];
  targetKind?: TalkTargetKind;
  targetId?: string;
  after?: string | null;
  limit?: number;
}

export async function fetchTalkSessions(token: string, query: TalkSessionsQuery = {}): Promise<Page<TalkSession>> {
  const both = query.targetKind !== undefined && query.targetId !== undefined;
  const path = withQuery('/api/mobile/talk/sessions', {
    modes: query.modes && query.modes.length > 0 ? query.modes.join(',') : undefined,
    targetKind: both ? query.targetKind : undefined,
    targetId: both ? query.targetId : undefined,
    after: query.after,
    limit: query.limit,
  });
  return page(readTalkSession)(await request(path, { token }));
}

export async function fetchTalkSession(token: string, id: string): Promise<TalkSession> {
  return sessionAbout(await request(apiPath`/api/mobile/talk/sessions/${id}`, { token }), id);
}

export async function renameTalkSession(token: string, id: string, name: string): Promise<TalkSession> {
  return sessionAbout(await request(apiPath`/api/mobile/talk/sessions/${id}`, { method: 'PATCH', token, body: { name } }), id);
}

export async function setTalkTranscription(token: string, id: string, on: boolean): Promise<TalkSession> {
  const path = on ? apiPath`/api/mobile/talk/sessions/${id}/transcription/start` : apiPath`/api/mobile/talk/sessions/${id}/transcription/stop`;
  return sessionAbout(await request(path, { method: 'POST', token }), id);
}

export function stopTalkTranscription(token: string, id: string): Promise<TalkSession> {
  return setTalkTranscription(token, id, false);
}

export async function translateTalkSession(token: string, id: string, language: string): Promise<TalkSession> {
  return sessionAbout(await request(apiPath`/api/mobile/talk/sessions/${id}/translate`, { method: 'POST', token, body: { language } }), id);
}

export async function summariseTalkSession(token: string, id: string): Promise<TalkSession> {
  return sessionAbout(await request(apiPath`/api/mobile/talk/sessions/${id}/summary`, { method: 'POST', token, timeoutMs: 60_000 }), id);
}

export async function setTalkDeletionConsent(token: string, id: string, consent: boolean): Promise<TalkSession> {
  return sessionAbout(await request(apiPath`/api/mobile/talk/sessions/${id}/deletion-consent`, { method: consent ? 'POST' : 'DELETE', token }), id);
}

export async function startRecording(token: string, sessionId: string): Promise<TalkSession> {
  return sessionAbout(await request(apiPath`/api/mobile/talk/sessions/${sessionId}/recording/start`, { method: 'POST', token }), sessionId);
}

export async function stopRecording(token: string, sessionId: string): Promise<TalkSession> {
  return sessionAbout(await request(apiPath`/api/mobile/talk/sessions/${sessionId}/recording/stop`, { method: 'POST', token }), sessionId);
}

export async function endRealLife(token: string, sessionId: string): Promise<TalkSession> {
  return sessionAbout(await request(apiPath`/api/mobile/talk/sessions/${sessionId}/real-life/end`, { method: 'POST', token }), sessionId);
}

export async function realLifeStillHere(token: string, sessionId: string): Promise<TalkSession> {
  return sessionAbout(await request(apiPath`/api/mobile/talk/sessions/${sessionId}/real-life/still-here`, { method: 'POST', token }), sessionId);
}

export async function muteInConversation(token: string, sessionId: string, playerId: string, mute: boolean): Promise<void> {
  const path = mute ? apiPath`/api/mobile/talk/sessions/${sessionId}/mute` : apiPath`/api/mobile/talk/sessions/${sessionId}/unmute`;
  await request(path, { method: 'POST', token, body: { playerId } });
}
