import { randomBytes, randomUUID } from 'node:crypto';
import { authFor, type Player } from '../auth.ts';
import { CONTROL_PREFIX } from '../control.ts';
import { HttpError } from '../http.ts';
import type { RequestContext } from '../router.ts';
import type { MemoryStore } from '../store.ts';
import { circleRecordsFor } from './circleRecords.ts';
import { connectionsFor } from './connections.ts';
import { booleanField, jsonBody, numberField, requiredText, textField, utcNow, type Fields } from './fields.ts';
import { identitiesFor } from './identities.ts';
import { pageBy } from './paging.ts';
import type { Resource } from './resource.ts';

const KINDS = ['Connection', 'Circle', 'Introduction'] as const;
const MODES = ['Text', 'Voice', 'Video'] as const;
const RECORD_MODES = ['Text', 'Voice', 'Video', 'RealLife'] as const;
const NAME_MAX = 200;
/** A made-up key: no chat and video service is reachable from tests. */
const TEST_API_KEY = 'op-test-talk-key';

type Kind = (typeof KINDS)[number];
type Mode = (typeof MODES)[number];

interface Participant {
  playerId: string;
  identityId: string;
  name: string;
  joinedUtc: string;
  leftUtc: string | null;
  talkSeconds: number;
  modesUsed: string[];
  consentedToDeletion: boolean;
}

interface Line {
  utc: string;
  name: string;
  mode: string;
  text?: string;
  attachments?: Fields[];
}

interface Record_ {
  id: string;
  name: string | null;
  targetKind: Kind;
  targetId: string;
  targetName: string;
  startedUtc: string;
  endedUtc: string | null;
  modesUsed: string[];
  participants: Participant[];
  transcriptionStopped: boolean;
  transcriptionStoppedUtc: string | null;
  recordingLive: boolean;
  recordingStartedUtc: string | null;
  realLife: Fields | null;
  summary: string | null;
  summaryUtc: string | null;
  language: string | null;
  transcript: Line[];
  pendingTranscripts: number;
  recordings: Fields[];
  deletedUtc: string | null;
  callId: string | null;
  /** Player ids muted in this conversation, by whom. */
  conversationMutes: Array<{ playerId: string; byPlayerId: string }>;
}

interface CircleMute {
  id: string;
  circleId: string;
  playerId: string;
  identityId: string | null;
  forEveryone: boolean;
  byPlayerId: string;
  byName: string | null;
}

interface TalkState {
  configured: boolean;
  records: Record_[];
  circleMutes: CircleMute[];
  introductions: Map<string, { name: string; playerIds: string[] }>;
}

function oneOf<T extends string>(value: string | undefined, allowed: readonly T[], field: string): T {
  if (!allowed.includes(value as T)) throw new HttpError(400, `${field} is one of ${allowed.join(', ')}.`, 'invalid_field');
  return value as T;
}

const realLifeReaders = new WeakMap<MemoryStore, (sessionId: string) => { live: boolean; seconds: number } | null>();

/** The meeting in real life recorded in a conversation record, for resources that show it. */
export function realLifeOf(store: MemoryStore, sessionId: string): { live: boolean; seconds: number } | null {
  return realLifeReaders.get(store)?.(sessionId) ?? null;
}

const introductionTalk = new WeakMap<MemoryStore, (id: string, name: string, playerIds: string[]) => void>();

/** Lets the people of an introduction talk on it (the introductions resource opens them). */
export function allowIntroductionTalk(store: MemoryStore, id: string, name: string, playerIds: string[]): void {
  introductionTalk.get(store)?.(id, name, playerIds);
}

const channelPrefix: Record<Kind, string> = { Connection: 'conn-', Circle: 'circle-', Introduction: 'intro-' };

/**
 * Talk: the chat-and-video token, conversations opened on a connection, circle or
 * introduction, their records (heartbeat, leave, end, rename, transcription, translation,
 * summary, deletion by consent, recording, meetings in real life, conversation mutes,
 * documents) and circle mutes. Test drivers: PUT /__control/talk/configured {configured};
 * POST /__control/talk/introductions {id, name, playerIds}; POST
 * /__control/talk/sessions/:id/transcript {name, mode, text?, attachments?}; POST
 * /__control/talk/sessions/:id/end; POST /__control/talk/sessions/:id/real-life {seconds,
 * live?}; POST /__control/talk/sessions/:id/recordings {mode, durationSeconds, url?};
 * GET /__control/talk/sessions.
 */
export const talk: Resource = (router, store, control) => {
  const auth = authFor(store);
  const identities = identitiesFor(store);
  const circles = circleRecordsFor(store);
  const connections = connectionsFor(store);
  const state = store.slice<TalkState>(
    'talk',
    () => ({ configured: true, records: [], circleMutes: [], introductions: new Map() }),
    { notKept: ['configured'] },
  );
  introductionTalk.set(store, (id, name, playerIds) => state().introductions.set(id, { name, playerIds }));
  realLifeReaders.set(store, (sessionId) => {
    const found = state().records.find((r) => r.id === sessionId)?.realLife;
    return found ? { live: found.live === true, seconds: typeof found.seconds === 'number' ? found.seconds : 0 } : null;
  });

  /** Who may talk on a target, and what it is called for the caller; refuses strangers. */
  function target(kind: Kind, id: string, playerId: string): { name: string } {
    if (kind === 'Circle') {
      const circle = circles.describe(id);
      if (!circle || !circles.isMember(id, playerId)) throw new HttpError(404, 'There is no such circle.', 'circle_not_found');
      return { name: circle.name };
    }
    if (kind === 'Connection') {
      const sides = connections.acceptedSides(id);
      // Members of a circle who are not connected talk one to one through a chat the circle started.
      const direct = sides ? null : circles.directChat(id);
      if (direct) {
        // A block between the two closes their chat too, and tells neither more than that it is not there.
        const [one = '', two = ''] = direct.playerIds;
        const blocked = connections.hasBlocked(one, two) || connections.hasBlocked(two, one);
        if (!direct.playerIds.includes(playerId) || blocked) throw new HttpError(404, 'There is no such connection.', 'connection_not_found');
        return { name: direct.nameFor(playerId) };
      }
      if (!sides || !sides.some((s) => s.playerId === playerId)) throw new HttpError(404, 'There is no such connection.', 'connection_not_found');
      const other = sides.find((s) => s.playerId !== playerId);
      return { name: other?.nickname ?? (other ? auth.findPlayer(other.playerId)?.nickname ?? '' : '') };
    }
    const intro = state().introductions.get(id);
    if (!intro || !intro.playerIds.includes(playerId)) throw new HttpError(404, 'There is no such introduction.', 'introduction_not_found');
    return { name: intro.name };
  }

  const running = (kind: string, id: string) => state().records.find((r) => r.targetKind === kind && r.targetId === id && r.endedUtc === null);

  function participantOf(record: Record_, playerId: string): Participant | undefined {
    return record.participants.find((p) => p.playerId === playerId);
  }

  function visibleRecord(id: string, playerId: string): Record_ {
    const record = state().records.find((r) => r.id === id);
    if (!record || !participantOf(record, playerId)) throw new HttpError(404, 'There is no such conversation.', 'talk_not_participant');
    return record;
  }

  function mutesFor(record: Record_, viewer: string) {
    if (record.targetKind !== 'Circle') return [];
    // Another member's personal mutes are theirs alone.
    return state()
      .circleMutes.filter((m) => m.circleId === record.targetId && (m.forEveryone || m.byPlayerId === viewer))
      .map(({ id, playerId, forEveryone, byPlayerId, byName }) => ({ id, playerId, forEveryone, byPlayerId, byName }));
  }

  function view(record: Record_, viewer: string, translatedTo: string | null = null) {
    const { callId: _call, conversationMutes: _mutes, recordingStartedUtc: _rec, ...fields } = record;
    const deleted = record.deletedUtc !== null;
    const tr = (text: string | null | undefined) => (text && translatedTo ? `[${translatedTo}] ${text}` : text);
    return {
      ...fields,
      participants: record.participants.map((p) => ({ ...p, isMe: p.playerId === viewer })),
      canManage: record.targetKind === 'Circle' && circles.canManage(record.targetId, viewer),
      mutes: mutesFor(record, viewer),
      summary: deleted ? null : (tr(record.summary) ?? null),
      transcript: deleted ? null : record.transcript.map((line) => ({ ...line, ...(line.text ? { text: tr(line.text) } : {}) })),
      recordings: record.recordings.map((r) => (deleted ? { ...r, url: null } : r)),
      translatedTo,
      deletionConsents: record.participants.filter((p) => p.consentedToDeletion).length,
      myDeletionConsent: participantOf(record, viewer)?.consentedToDeletion ?? false,
    };
  }

  function useMode(record: Record_, participant: Participant, mode: string): void {
    if (!record.modesUsed.includes(mode)) record.modesUsed.push(mode);
    if (!participant.modesUsed.includes(mode)) participant.modesUsed.push(mode);
  }

  function join(record: Record_, player: Player, identityId: string, name: string, mode: Mode): void {
    let participant = participantOf(record, player.playerId);
    if (!participant) {
      participant = { playerId: player.playerId, identityId, name, joinedUtc: utcNow(), leftUtc: null, talkSeconds: 0, modesUsed: [], consentedToDeletion: false };
      record.participants.push(participant);
    }
    participant.leftUtc = null;
    useMode(record, participant, mode);
    if (mode !== 'Text') record.callId ??= `op-${record.id}`;
  }

  function newRecord(kind: Kind, id: string, name: string, language: string | null): Record_ {
    const record: Record_ = {
      id: randomUUID(),
      name: null,
      targetKind: kind,
      targetId: id,
      targetName: name,
      startedUtc: utcNow(),
      endedUtc: null,
      modesUsed: [],
      participants: [],
      transcriptionStopped: false,
      transcriptionStoppedUtc: null,
      recordingLive: false,
      recordingStartedUtc: null,
      realLife: null,
      summary: null,
      summaryUtc: null,
      language,
      transcript: [],
      pendingTranscripts: 0,
      recordings: [],
      deletedUtc: null,
      callId: null,
      conversationMutes: [],
    };
    state().records.unshift(record);
    return record;
  }

  function ensureRunning(record: Record_): void {
    if (record.endedUtc !== null) throw new HttpError(409, 'This conversation has ended.', 'talk_session_ended');
  }

  const member = (ctx: RequestContext) => auth.requireToken(ctx);
  const recordCall = (handler: (record: Record_, player: Player, ctx: RequestContext) => Record_ | void) => (ctx: RequestContext) => {
    const player = member(ctx);
    const record = visibleRecord(ctx.params.id ?? '', player.playerId);
    handler(record, player, ctx);
    return { status: 200, body: view(record, player.playerId) };
  };

  router
    .add('GET', '/api/mobile/talk/token', (ctx) => {
      const player = member(ctx);
      if (!state().configured) throw new HttpError(503, 'Chat, voice and video are not set up here.', 'talk_not_configured');
      const identity = identities.actingAs(player, ctx.query.get('identityId') ?? '');
      return { status: 200, body: { token: `test-talk-${randomBytes(12).toString('hex')}`, apiKey: TEST_API_KEY, userId: identity.id } };
    })
    .add('POST', '/api/mobile/talk/open', (ctx) => {
      const player = member(ctx);
      const body = jsonBody(ctx);
      const kind = oneOf(textField(body, 'targetKind'), KINDS, 'targetKind');
      const targetId = requiredText(body, 'targetId');
      const mode = oneOf(textField(body, 'mode'), MODES, 'mode');
      const identity = identities.actingAs(player, requiredText(body, 'identityId'));
      const { name } = target(kind, targetId, player.playerId);
      let record = running(kind, targetId);
      if (!record && booleanField(body, 'startIfNone') === true) record = newRecord(kind, targetId, name, textField(body, 'language') ?? null);
      if (record) join(record, player, identity.id, identity.nickname, mode);
      return {
        status: 200,
        body: {
          channel: { type: 'messaging', id: `${channelPrefix[kind]}${targetId}` },
          call: record?.callId ? { type: 'default', id: record.callId } : null,
          session: record ? view(record, player.playerId) : null,
          targetName: name,
        },
      };
    })
    .add('POST', '/api/mobile/talk/heartbeat', (ctx) => {
      const player = member(ctx);
      const body = jsonBody(ctx);
      const record = visibleRecord(requiredText(body, 'sessionId'), player.playerId);
      ensureRunning(record);
      const mode = oneOf(textField(body, 'mode'), MODES, 'mode');
      const participant = participantOf(record, player.playerId) as Participant;
      participant.talkSeconds = Math.max(participant.talkSeconds, Math.floor(numberField(body, 'talkSeconds') ?? 0));
      useMode(record, participant, mode);
      if (mode !== 'Text') record.callId ??= `op-${record.id}`;
      return { status: 200, body: view(record, player.playerId) };
    })
    .add('POST', '/api/mobile/talk/leave', (ctx) => {
      const player = member(ctx);
      const record = visibleRecord(requiredText(jsonBody(ctx), 'sessionId'), player.playerId);
      (participantOf(record, player.playerId) as Participant).leftUtc = utcNow();
      return { status: 200, body: { ok: true } };
    })
    .add('POST', '/api/mobile/talk/end', (ctx) => {
      const player = member(ctx);
      const record = visibleRecord(requiredText(jsonBody(ctx), 'sessionId'), player.playerId);
      ensureRunning(record);
      end(record);
      return { status: 200, body: view(record, player.playerId) };
    })
    .add('POST', '/api/mobile/talk/sessions/new', (ctx) => {
      const player = member(ctx);
      const body = jsonBody(ctx);
      const kind = oneOf(textField(body, 'targetKind'), KINDS, 'targetKind');
      const targetId = requiredText(body, 'targetId');
      const identity = identities.actingAs(player, requiredText(body, 'identityId'));
      const { name } = target(kind, targetId, player.playerId);
      const previous = running(kind, targetId);
      if (previous) end(previous);
      const record = newRecord(kind, targetId, name, textField(body, 'language') ?? null);
      join(record, player, identity.id, identity.nickname, 'Text');
      return { status: 200, body: view(record, player.playerId) };
    })
    .add('GET', '/api/mobile/talk/sessions', (ctx) => {
      const player = member(ctx);
      const modes = (ctx.query.get('modes') ?? '').split(',').filter(Boolean);
      for (const mode of modes) oneOf(mode, RECORD_MODES, 'modes');
      const kind = ctx.query.get('targetKind');
      const targetId = ctx.query.get('targetId');
      const mine = state().records.filter(
        (r) =>
          participantOf(r, player.playerId) &&
          (modes.length === 0 || modes.some((m) => r.modesUsed.includes(m))) &&
          (kind === null || targetId === null || (r.targetKind === kind && r.targetId === targetId)),
      );
      const page = pageBy(ctx, mine);
      return { status: 200, body: { items: page.items.map((r) => view(r, player.playerId)), nextCursor: page.nextCursor } };
    })
    .add('GET', '/api/mobile/talk/sessions/:id', recordCall(() => undefined))
    .add(
      'PATCH',
      '/api/mobile/talk/sessions/:id',
      recordCall((record, _player, ctx) => {
        const name = requiredText(jsonBody(ctx), 'name').trim();
        if (name.length > NAME_MAX) throw new HttpError(400, `A name has at most ${NAME_MAX} characters.`, 'invalid_name');
        record.name = name;
      }),
    )
    .add(
      'POST',
      '/api/mobile/talk/sessions/:id/transcription/start',
      recordCall((record) => {
        ensureRunning(record);
        record.transcriptionStopped = false;
      }),
    )
    .add(
      'POST',
      '/api/mobile/talk/sessions/:id/transcription/stop',
      recordCall((record) => {
        ensureRunning(record);
        record.transcriptionStopped = true;
        record.transcriptionStoppedUtc = utcNow();
      }),
    )
    .add('POST', '/api/mobile/talk/sessions/:id/translate', (ctx) => {
      const player = member(ctx);
      const record = visibleRecord(ctx.params.id ?? '', player.playerId);
      const language = requiredText(jsonBody(ctx), 'language');
      return { status: 200, body: view(record, player.playerId, language) };
    })
    .add(
      'POST',
      '/api/mobile/talk/sessions/:id/summary',
      recordCall((record) => {
        if (record.deletedUtc !== null) throw new HttpError(409, 'This record was deleted.', 'talk_session_deleted');
        const people = record.participants.map((p) => p.name).join(', ');
        record.summary = `${people} talked in ${record.targetName}${record.transcript.length > 0 ? ` (${record.transcript.length} lines)` : ''}.`;
        record.summaryUtc = utcNow();
        record.name ??= `Talk in ${record.targetName}`;
      }),
    )
    .add('POST', '/api/mobile/talk/sessions/:id/deletion-consent', recordCall((record, player) => consent(record, player, true)))
    .add('DELETE', '/api/mobile/talk/sessions/:id/deletion-consent', recordCall((record, player) => consent(record, player, false)))
    .add(
      'POST',
      '/api/mobile/talk/sessions/:id/recording/start',
      recordCall((record) => {
        ensureRunning(record);
        record.recordingLive = true;
        record.recordingStartedUtc ??= utcNow();
      }),
    )
    .add(
      'POST',
      '/api/mobile/talk/sessions/:id/recording/stop',
      recordCall((record) => {
        if (!record.recordingLive) return;
        const started = record.recordingStartedUtc ?? utcNow();
        const id = randomUUID();
        const durationSeconds = Math.max(0, Math.round((Date.now() - Date.parse(`${started}Z`)) / 1000));
        record.recordings.push({ id, mode: record.callId ? 'Video' : 'Voice', url: `/media/recordings/${id}.webm`, startedUtc: started, durationSeconds });
        record.recordingLive = false;
        record.recordingStartedUtc = null;
      }),
    )
    .add('POST', '/api/mobile/talk/sessions/:id/real-life/end', recordCall((record) => endRealLife(record)))
    .add(
      'POST',
      '/api/mobile/talk/sessions/:id/real-life/still-here',
      recordCall((record) => {
        if (record.realLife) record.realLife.lastEvidenceUtc = utcNow();
      }),
    )
    .add('POST', '/api/mobile/talk/sessions/:id/mute', (ctx) => conversationMute(ctx, true))
    .add('POST', '/api/mobile/talk/sessions/:id/unmute', (ctx) => conversationMute(ctx, false))
    .add('GET', '/api/mobile/talk/sessions/:id/document', (ctx) => {
      const player = member(ctx);
      const record = visibleRecord(ctx.params.id ?? '', player.playerId);
      if (record.deletedUtc !== null) throw new HttpError(409, 'This record was deleted.', 'talk_session_deleted');
      const language = ctx.query.get('language');
      const escape = (text: string) => text.replace(/[&<>"]/g, (c) => `&#${c.charCodeAt(0)};`);
      const title = record.name ?? record.targetName;
      const lines = record.transcript.map((l) => `<p><b>${escape(l.name)}</b> ${escape(l.text ?? '')}</p>`).join('\n');
      const html = `<!doctype html><html lang="${escape(language ?? record.language ?? 'en')}"><meta charset="utf-8"><title>${escape(title)}</title>${record.summary ? `<p>${escape(record.summary)}</p>` : ''}\n${lines}</html>`;
      return {
        status: 200,
        body: html,
        headers: { 'Content-Type': 'text/html; charset=utf-8', 'Content-Disposition': `attachment; filename="${title.replace(/["\\\r\n;]/g, '_')}.html"` },
      };
    })
    .add('GET', '/api/mobile/circles/:id/mutes', (ctx) => {
      const player = member(ctx);
      const circleId = ctx.params.id ?? '';
      if (!circles.isMember(circleId, player.playerId)) throw new HttpError(404, 'There is no such circle.', 'circle_not_found');
      const items = state().circleMutes.filter((m) => m.circleId === circleId && (m.forEveryone || m.byPlayerId === player.playerId));
      return { status: 200, body: { items } };
    })
    .add('POST', '/api/mobile/circles/:id/mutes', (ctx) => {
      const player = member(ctx);
      const circleId = ctx.params.id ?? '';
      if (!circles.isMember(circleId, player.playerId)) throw new HttpError(404, 'There is no such circle.', 'circle_not_found');
      const body = jsonBody(ctx);
      const playerId = requiredText(body, 'playerId');
      const forEveryone = booleanField(body, 'forEveryone') ?? false;
      if (playerId === player.playerId) throw new HttpError(400, 'You cannot mute yourself.', 'mute_self');
      if (!circles.isMember(circleId, playerId)) throw new HttpError(404, 'That member is not in this circle.', 'player_not_found');
      if (forEveryone && !circles.canManage(circleId, player.playerId)) throw new HttpError(403, 'Only those who manage the circle mute for everyone.', 'not_manager');
      const existing = state().circleMutes.find(
        (m) => m.circleId === circleId && m.playerId === playerId && m.forEveryone === forEveryone && (forEveryone || m.byPlayerId === player.playerId),
      );
      if (existing) return { status: 200, body: existing };
      const mute: CircleMute = { id: randomUUID(), circleId, playerId, identityId: textField(body, 'identityId') ?? null, forEveryone, byPlayerId: player.playerId, byName: player.nickname };
      state().circleMutes.push(mute);
      return { status: 200, body: mute };
    })
    .add('DELETE', '/api/mobile/circles/:id/mutes/:muteId', (ctx) => {
      const player = member(ctx);
      const mute = state().circleMutes.find((m) => m.id === ctx.params.muteId && m.circleId === ctx.params.id);
      const mayLift = mute && (mute.forEveryone ? circles.canManage(mute.circleId, player.playerId) : mute.byPlayerId === player.playerId);
      if (!mute || !mayLift) throw new HttpError(404, 'There is no such mute.', 'mute_not_found');
      state().circleMutes = state().circleMutes.filter((m) => m !== mute);
      return { status: 200, body: { ok: true } };
    });

  function end(record: Record_): void {
    record.endedUtc = utcNow();
    record.recordingLive = false;
    if (record.realLife?.live) endRealLife(record);
    for (const p of record.participants) p.leftUtc ??= record.endedUtc;
  }

  function endRealLife(record: Record_): void {
    if (!record.realLife?.live) return;
    record.realLife = { ...record.realLife, live: false, endedUtc: utcNow() };
  }

  function consent(record: Record_, player: Player, given: boolean): void {
    if (record.deletedUtc !== null) return;
    (participantOf(record, player.playerId) as Participant).consentedToDeletion = given;
    if (record.participants.every((p) => p.consentedToDeletion)) {
      record.deletedUtc = utcNow();
      record.transcript = [];
      record.summary = null;
    }
  }

  function conversationMute(ctx: RequestContext, mute: boolean) {
    const player = member(ctx);
    const record = visibleRecord(ctx.params.id ?? '', player.playerId);
    const playerId = requiredText(jsonBody(ctx), 'playerId');
    if (!participantOf(record, playerId)) throw new HttpError(404, 'That member is not in this conversation.', 'player_not_found');
    record.conversationMutes = record.conversationMutes.filter((m) => !(m.playerId === playerId && m.byPlayerId === player.playerId));
    if (mute) record.conversationMutes.push({ playerId, byPlayerId: player.playerId });
    return { status: 200, body: { ok: true } };
  }

  const controlled = (id: string) => {
    const record = state().records.find((r) => r.id === id);
    if (!record) throw new HttpError(404, 'There is no such conversation.', 'talk_not_found');
    return record;
  };
  control
    .add('PUT', `${CONTROL_PREFIX}/talk/configured`, (ctx) => {
      state().configured = booleanField(jsonBody(ctx), 'configured') ?? true;
      return { status: 200, body: { ok: true } };
    })
    .add('POST', `${CONTROL_PREFIX}/talk/introductions`, (ctx) => {
      const body = jsonBody(ctx);
      const playerIds = Array.isArray(body.playerIds) ? body.playerIds.filter((p): p is string => typeof p === 'string') : [];
      state().introductions.set(requiredText(body, 'id'), { name: requiredText(body, 'name'), playerIds });
      return { status: 200, body: { ok: true } };
    })
    .add('POST', `${CONTROL_PREFIX}/talk/sessions/:id/transcript`, (ctx) => {
      const body = jsonBody(ctx);
      const record = controlled(ctx.params.id ?? '');
      const text = textField(body, 'text');
      record.transcript.push({
        utc: utcNow(),
        name: requiredText(body, 'name'),
        mode: textField(body, 'mode') ?? 'Text',
        ...(text === undefined ? {} : { text }),
        ...(Array.isArray(body.attachments) ? { attachments: body.attachments as Fields[] } : {}),
      });
      return { status: 200, body: { ok: true } };
    })
    .add('POST', `${CONTROL_PREFIX}/talk/sessions/:id/end`, (ctx) => {
      const record = controlled(ctx.params.id ?? '');
      if (record.endedUtc === null) end(record);
      return { status: 200, body: { ok: true } };
    })
    .add('POST', `${CONTROL_PREFIX}/talk/sessions/:id/real-life`, (ctx) => {
      const body = jsonBody(ctx);
      const record = controlled(ctx.params.id ?? '');
      record.realLife = { live: booleanField(body, 'live') ?? true, seconds: numberField(body, 'seconds') ?? 0, startedUtc: utcNow(), endedUtc: null, lastEvidenceUtc: null };
      if (!record.modesUsed.includes('RealLife')) record.modesUsed.push('RealLife');
      return { status: 200, body: { ok: true } };
    })
    .add('POST', `${CONTROL_PREFIX}/talk/sessions/:id/recordings`, (ctx) => {
      const body = jsonBody(ctx);
      const record = controlled(ctx.params.id ?? '');
      const id = randomUUID();
      const url = body.url === null ? null : (textField(body, 'url') ?? `/media/recordings/${id}.webm`);
      record.recordings.push({ id, mode: textField(body, 'mode') ?? 'Voice', url, startedUtc: utcNow(), durationSeconds: numberField(body, 'durationSeconds') ?? 0 });
      return { status: 200, body: { id } };
    })
    .add('GET', `${CONTROL_PREFIX}/talk/sessions`, () => ({
      status: 200,
      body: state().records.map((r) => ({ ...r, conversationMutes: r.conversationMutes })),
    }));
};
