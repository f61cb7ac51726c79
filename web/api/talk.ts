import { countOf, fieldsOf, finiteOf, isRecord, recordsOf, recordsWithIds, textOf, type Fields } from './answer.ts';
import { ApiError } from './apiError.ts';
import { pageOf, withQuery, type Page } from './query.ts';
import { apiPath, request, utcInstantOrNull } from './request.ts';

export type TalkTargetKind = 'Connection' | 'Circle' | 'Introduction';
export type TalkMode = 'Text' | 'Voice' | 'Video';
export type TalkRecordMode = TalkMode | 'RealLife';

export const TALK_TARGET_KINDS: readonly TalkTargetKind[] = ['Connection', 'Circle', 'Introduction'];
export const TALK_MODES: readonly TalkMode[] = ['Text', 'Voice', 'Video'];
export const TALK_RECORD_MODES: readonly TalkRecordMode[] = ['Text', 'Voice', 'Video', 'RealLife'];

export interface TalkParticipant {
  playerId: string;
  identityId: string;
  name: string;
  isMe: boolean;
  joinedUtc: string;
  leftUtc: string | null;
  talkSeconds: number;
  modesUsed: TalkRecordMode[];
  consentedToDeletion: boolean;
}

export interface TalkMute {
  id: string;
  playerId: string;
  forEveryone: boolean;
  byPlayerId: string;
  byName?: string | null;
}

export interface TalkRealLife {
  live: boolean;
  seconds: number;
  startedUtc: string;
  endedUtc: string | null;
  lastEvidenceUtc: string | null;
}

export interface TalkAttachment {
  type: string;
  url?: string | null;
  thumbUrl?: string | null;
  title?: string | null;
}

export interface TalkTranscriptLine {
  utc: string;
  name: string;
  mode: TalkRecordMode | string;
  text?: string | null;
  attachments?: TalkAttachment[] | null;
}

export interface TalkRecording {
  id: string;
  mode: 'Voice' | 'Video' | string;
  url: string | null;
  startedUtc: string;
  durationSeconds: number;
}

export interface TalkSession {
  id: string;
  name: string | null;
  targetKind: TalkTargetKind | string;
  targetId: string;
  targetName: string;
  startedUtc: string;
  endedUtc: string | null;
  modesUsed: TalkRecordMode[];
  participants: TalkParticipant[];
  canManage: boolean;
  mutes: TalkMute[];
  transcriptionStopped: boolean;
  transcriptionStoppedUtc: string | null;
  recordingLive: boolean;
  realLife: TalkRealLife | null;
  summary: string | null;
  summaryUtc: string | null;
  language: string | null;
  translatedTo: string | null;
  transcript?: TalkTranscriptLine[] | null;
  pendingTranscripts: number;
  recordings?: TalkRecording[];
  deletedUtc: string | null;
  deletionConsents: number;
  myDeletionConsent: boolean;
}

export interface TalkRef {
  type: string;
  id: string;
}

export interface TalkOpening {
  channel: TalkRef;
  call: TalkRef | null;
  session: TalkSession | null;
  targetName: string;
}

export interface TalkToken {
  token: string;
  apiKey: string;
  userId: string;
}

/** The modes of a list the client knows; anything else in it is left out. */
function modesOf(value: unknown): TalkRecordMode[] {
  return Array.isArray(value) ? value.filter((mode): mode is TalkRecordMode => (TALK_RECORD_MODES as readonly unknown[]).includes(mode)) : [];
}

function participantOf(fields: Fields): TalkParticipant {
  return {
    playerId: textOf(fields, 'playerId') ?? '',
    identityId: textOf(fields, 'identityId') ?? '',
    name: textOf(fields, 'name') ?? '',
    isMe: fields.isMe === true,
    joinedUtc: utcInstantOrNull(textOf(fields, 'joinedUtc')) ?? '',
    leftUtc: utcInstantOrNull(textOf(fields, 'leftUtc')),
    talkSeconds: countOf(fields.talkSeconds) ?? 0,
    modesUsed: modesOf(fields.modesUsed),
    consentedToDeletion: fields.consentedToDeletion === true,
  };
}

// A mute names the member it silences; one that names nobody silences nobody.
function muteOf(fields: Fields): TalkMute[] {
  const playerId = textOf(fields, 'playerId');
  if (playerId === null) return [];
  return [{ id: textOf(fields, 'id') ?? '', playerId, forEveryone: fields.forEveryone === true, byPlayerId: textOf(fields, 'byPlayerId') ?? '', byName: textOf(fields, 'byName') }];
}

function realLifeOf(value: unknown): TalkRealLife | null {
  if (!isRecord(value)) return null;
  return {
    live: value.live === true,
    seconds: countOf(value.seconds) ?? 0,
    startedUtc: utcInstantOrNull(textOf(value, 'startedUtc')) ?? '',
    endedUtc: utcInstantOrNull(textOf(value, 'endedUtc')),
    lastEvidenceUtc: utcInstantOrNull(textOf(value, 'lastEvidenceUtc')),
  };
}

function attachmentOf(fields: Fields): TalkAttachment {
  return { type: textOf(fields, 'type') ?? '', url: textOf(fields, 'url'), thumbUrl: textOf(fields, 'thumbUrl'), title: textOf(fields, 'title') };
}

function lineOf(fields: Fields): TalkTranscriptLine {
  return {
    utc: utcInstantOrNull(textOf(fields, 'utc')) ?? '',
    name: textOf(fields, 'name') ?? '',
    mode: textOf(fields, 'mode') ?? '',
    text: textOf(fields, 'text'),
    attachments: recordsOf(fields.attachments).map(attachmentOf),
  };
}

function recordingOf(fields: Fields): TalkRecording {
  return {
    id: textOf(fields, 'id') ?? '',
    mode: textOf(fields, 'mode') ?? '',
    url: textOf(fields, 'url'),
    startedUtc: utcInstantOrNull(textOf(fields, 'startedUtc')) ?? '',
    durationSeconds: finiteOf(fields.durationSeconds) ?? 0,
  };
}

/**
 * The one reading every record from the backend passes, field by field: a name, a text, a count
 * or a time of another type reads as missing, a flag that is no flag as off, and its times as UTC.
 */
export function mapTalkSession(answer: unknown): TalkSession {
  const raw = fieldsOf(answer);
  const session: TalkSession = {
    id: textOf(raw, 'id') ?? '',
    name: textOf(raw, 'name'),
    targetKind: textOf(raw, 'targetKind') ?? '',
    targetId: textOf(raw, 'targetId') ?? '',
    targetName: textOf(raw, 'targetName') ?? '',
    startedUtc: utcInstantOrNull(textOf(raw, 'startedUtc')) ?? '',
    endedUtc: utcInstantOrNull(textOf(raw, 'endedUtc')),
    modesUsed: modesOf(raw.modesUsed),
    participants: recordsWithIds(raw.participants, 'playerId').map(participantOf),
    canManage: raw.canManage === true,
    mutes: recordsOf(raw.mutes).flatMap(muteOf),
    transcriptionStopped: raw.transcriptionStopped === true,
    transcriptionStoppedUtc: utcInstantOrNull(textOf(raw, 'transcriptionStoppedUtc')),
    recordingLive: raw.recordingLive === true,
    realLife: realLifeOf(raw.realLife),
    summary: textOf(raw, 'summary'),
    summaryUtc: utcInstantOrNull(textOf(raw, 'summaryUtc')),
    language: textOf(raw, 'language'),
    translatedTo: textOf(raw, 'translatedTo'),
    pendingTranscripts: countOf(raw.pendingTranscripts) ?? 0,
    deletedUtc: utcInstantOrNull(textOf(raw, 'deletedUtc')),
    deletionConsents: countOf(raw.deletionConsents) ?? 0,
    myDeletionConsent: raw.myDeletionConsent === true,
  };
  // Lists the screens walk through are lists of records, whatever the answer held there.
  if (raw.transcript !== undefined && raw.transcript !== null) session.transcript = recordsOf(raw.transcript).map(lineOf);
  if (raw.recordings !== undefined) session.recordings = recordsWithIds(raw.recordings).map(recordingOf);
  return session;
}

function refOf(value: unknown): TalkRef | null {
  return isRecord(value) && typeof value.type === 'string' && typeof value.id === 'string' ? { type: value.type, id: value.id } : null;
}

export function mapTalkOpening(answer: unknown): TalkOpening {
  const raw = fieldsOf(answer);
  return {
    channel: refOf(raw.channel) ?? { type: '', id: '' },
    call: refOf(raw.call),
    session: isRecord(raw.session) ? mapTalkSession(raw.session) : null,
    targetName: textOf(raw, 'targetName') ?? '',
  };
}

export async function fetchTalkToken(token: string, identityId: string): Promise<TalkToken> {
  const answer = fieldsOf(await request(withQuery('/api/mobile/talk/token', { identityId }), { token }));
  const [serviceToken, apiKey, userId] = [textOf(answer, 'token'), textOf(answer, 'apiKey'), textOf(answer, 'userId')];
  // Connecting (and remembering) an empty key or user would only fail later, and less plainly.
  if (serviceToken === null || apiKey === null || userId === null) throw new ApiError('parse', 'The backend answered a talk token without its fields');
  return { token: serviceToken, apiKey, userId };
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
  return mapTalkOpening(await request('/api/mobile/talk/open', { method: 'POST', token, body: withoutAbsent({ ...input }), timeoutMs: 30_000 }));
}

export interface HeartbeatInput {
  gameSessionId?: string | null;
  sessionId: string;
  mode: TalkMode;
  talkSeconds: number;
}

export async function talkHeartbeat(token: string, input: HeartbeatInput): Promise<TalkSession> {
  return mapTalkSession(await request('/api/mobile/talk/heartbeat', { method: 'POST', token, body: withoutAbsent({ ...input }) }));
}

export async function leaveTalk(token: string, sessionId: string): Promise<void> {
  await request('/api/mobile/talk/leave', { method: 'POST', token, body: { sessionId } });
}

export async function endTalkSession(token: string, sessionId: string): Promise<TalkSession> {
  return mapTalkSession(await request('/api/mobile/talk/end', { method: 'POST', token, body: { sessionId } }));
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
  return pageOf(await request(path, { token }), mapTalkSession);
}

export async function fetchTalkSession(token: string, id: string): Promise<TalkSession> {
  return mapTalkSession(await request(apiPath`/api/mobile/talk/sessions/${id}`, { token }));
}

export async function renameTalkSession(token: string, id: string, name: string): Promise<TalkSession> {
  return mapTalkSession(await request(apiPath`/api/mobile/talk/sessions/${id}`, { method: 'PATCH', token, body: { name } }));
}

export async function setTalkTranscription(token: string, id: string, on: boolean): Promise<TalkSession> {
  const path = on ? apiPath`/api/mobile/talk/sessions/${id}/transcription/start` : apiPath`/api/mobile/talk/sessions/${id}/transcription/stop`;
  return mapTalkSession(await request(path, { method: 'POST', token }));
}

export function stopTalkTranscription(token: string, id: string): Promise<TalkSession> {
  return setTalkTranscription(token, id, false);
}

export async function translateTalkSession(token: string, id: string, language: string): Promise<TalkSession> {
  return mapTalkSession(await request(apiPath`/api/mobile/talk/sessions/${id}/translate`, { method: 'POST', token, body: { language } }));
}

export async function summariseTalkSession(token: string, id: string): Promise<TalkSession> {
  return mapTalkSession(await request(apiPath`/api/mobile/talk/sessions/${id}/summary`, { method: 'POST', token, timeoutMs: 60_000 }));
}

export async function setTalkDeletionConsent(token: string, id: string, consent: boolean): Promise<TalkSession> {
  return mapTalkSession(await request(apiPath`/api/mobile/talk/sessions/${id}/deletion-consent`, { method: consent ? 'POST' : 'DELETE', token }));
}

export async function startRecording(token: string, sessionId: string): Promise<TalkSession> {
  return mapTalkSession(await request(apiPath`/api/mobile/talk/sessions/${sessionId}/recording/start`, { method: 'POST', token }));
}

export async function stopRecording(token: string, sessionId: string): Promise<TalkSession> {
  return mapTalkSession(await request(apiPath`/api/mobile/talk/sessions/${sessionId}/recording/stop`, { method: 'POST', token }));
}

export async function endRealLife(token: string, sessionId: string): Promise<TalkSession> {
  return mapTalkSession(await request(apiPath`/api/mobile/talk/sessions/${sessionId}/real-life/end`, { method: 'POST', token }));
}

export async function realLifeStillHere(token: string, sessionId: string): Promise<TalkSession> {
  return mapTalkSession(await request(apiPath`/api/mobile/talk/sessions/${sessionId}/real-life/still-here`, { method: 'POST', token }));
}

export async function muteInConversation(token: string, sessionId: string, playerId: string, mute: boolean): Promise<void> {
  const path = mute ? apiPath`/api/mobile/talk/sessions/${sessionId}/mute` : apiPath`/api/mobile/talk/sessions/${sessionId}/unmute`;
  await request(path, { method: 'POST', token, body: { playerId } });
}
