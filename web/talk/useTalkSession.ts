import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { isApiError } from '../api/apiError.ts';
import { errorText } from '../api/errorText.ts';
import {
  endTalkSession,
  leaveTalk,
  openTalk,
  setTalkTranscription,
  startRecording,
  stopRecording,
  talkHeartbeat,
  type TalkMode,
  type TalkOpening,
  type TalkRef,
  type TalkSession,
  type TalkTargetKind,
} from '../api/talk.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { isLocalIdentityId } from '../state/identityState.ts';
import { useAppSession } from '../state/session.tsx';
import { useTalkAccess } from './talkAccess.ts';

export const TALK_HEARTBEAT_MS = 30_000;
const RECORD_GONE = new Set(['talk_session_ended', 'talk_not_participant']);
const recordGone = (failure: unknown) => isApiError(failure) && !!failure.code && RECORD_GONE.has(failure.code);

export interface TalkSessionHook {
  opened: TalkOpening | null;
  session: TalkSession | null;
  call: TalkRef | null;
  mode: TalkMode;
  error: string | null;
  starting: boolean;
  setMode(mode: TalkMode): Promise<void>;
  start(): Promise<void>;
  end(): Promise<TalkSession | null>;
  setTranscription(on: boolean): Promise<void>;
  setRecording(on: boolean): Promise<void>;
  reportTalkSeconds(seconds: number): void;
  adopt(record: TalkSession): void;
  refresh(): Promise<void>;
}

/**
 * One conversation at the backend: opened as the selected identity, its current record kept
 * alive by a heartbeat and left when the screen goes. An answer is applied only while the
 * identity and target it was asked for are still current and, for the record's own requests,
 * while that record is still the current one: a late answer never brings an ended or
 * replaced record back on screen.
 */
export function useTalkSession(kind: TalkTargetKind, targetId: string, addressMode: TalkMode, callsAllowed = true, visit = ''): TalkSessionHook {
  const { t, locale } = useTranslation();
  const { token, identity } = useTalkAccess();
  const { sessionId: appSessionId } = useAppSession();
  const identityId = identity && !isLocalIdentityId(identity.id) ? identity.id : null;
  const guard = useAnswerGuard(token, identityId, kind, targetId);

  const [opened, setOpened] = useState<TalkOpening | null>(null);
  const [session, setSession] = useState<TalkSession | null>(null);
  const [call, setCall] = useState<TalkRef | null>(null);
  // Without calls in this window the conversation is a chat, opened and started as one.
  const firstMode: TalkMode = callsAllowed ? addressMode : 'Text';
  const [mode, setModeState] = useState<TalkMode>(firstMode);
  const [error, setError] = useState<string | null>(null);
  const [starting, setStarting] = useState(false);
  // What is on screen belongs to one identity and target: another one starts from nothing,
  // so the chat and record of the conversation before never stand in while it opens.
  const scope = `${identityId ?? ''}\n${kind}\n${targetId}`;
  const [shownFor, setShownFor] = useState(scope);
  if (shownFor !== scope) {
    setShownFor(scope);
    setOpened(null);
    setSession(null);
    setCall(null);
    setError(null);
  }

  const modeRef = useRef(firstMode);
  const recordId = useRef<string | null>(null);
  // Raised whenever the current record changes: answers about an earlier record are dropped.
  const recordEra = useRef(0);
  const talkSeconds = useRef(0);
  const startingRef = useRef(false);
  const latest = useRef({ token, identityId, appSessionId, locale, kind, targetId });
  latest.current = { token, identityId, appSessionId, locale, kind, targetId };

  const setRecordId = useCallback((id: string | null) => {
    if (recordId.current === id) return;
    recordId.current = id;
    recordEra.current += 1;
  }, []);

  const adoptOpening = useCallback(
    (answer: TalkOpening) => {
      setOpened(answer);
      setSession(answer.session);
      setCall(answer.call);
      setRecordId(answer.session?.id ?? null);
      if (!answer.session) talkSeconds.current = 0;
    },
    [setRecordId],
  );

  const forgetRecord = useCallback(() => {
    setRecordId(null);
    setSession(null);
    setCall(null);
    talkSeconds.current = 0;
  }, [setRecordId]);

  /** A ticket for a request about the current record. */
  const recordTicket = useCallback(() => {
    const ticket = guard.take();
    const era = recordEra.current;
    return { get ok() {
      return ticket.live && recordEra.current === era;
    } };
  }, [guard]);

  const openRequest = useCallback(
    (tk: string, identity: string, asMode: TalkMode, startIfNone?: boolean) => {
      const l = latest.current;
      return openTalk(tk, {
        ...(l.appSessionId ? { gameSessionId: l.appSessionId } : {}),
        targetKind: l.kind,
        targetId: l.targetId,
        identityId: identity,
        mode: asMode,
        language: l.locale,
        ...(startIfNone ? { startIfNone: true } : {}),
      });
    },
    [],
  );

  const heartbeat = useCallback(
    (tk: string, id: string, asMode: TalkMode) => {
      const l = latest.current;
      return talkHeartbeat(tk, { ...(l.appSessionId ? { gameSessionId: l.appSessionId } : {}), sessionId: id, mode: asMode, talkSeconds: talkSeconds.current });
    },
    [],
  );

  // Opening run: per token, identity and target; leaving what it had when replaced.
  useEffect(() => {
    if (!token || !identityId) return undefined;
    const ticket = guard.take();
    openRequest(token, identityId, modeRef.current).then(
      (answer) => {
        if (!ticket.apply()) return;
        adoptOpening(answer);
        setError(null);
      },
      (failure: unknown) => {
        if (ticket.apply()) setError(errorText(failure, t));
      },
    );
    return () => {
      const had = recordId.current;
      setRecordId(null);
      if (had) void leaveTalk(token, had).catch(() => undefined);
    };
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [guard, token, identityId, kind, targetId]);

  const tick = useCallback(async () => {
    const { token: tk, identityId: identity } = latest.current;
    if (!tk || !identity) return;
    const id = recordId.current;
    if (id) {
      const ticket = recordTicket();
      try {
        const answer = await heartbeat(tk, id, modeRef.current);
        if (!ticket.ok) return;
        setSession(answer);
        setError(null);
      } catch (failure) {
        if (ticket.ok && recordGone(failure)) forgetRecord();
      }
      return;
    }
    const ticket = guard.take();
    try {
      const answer = await openRequest(tk, identity, modeRef.current);
      // A record found meanwhile by another request stays; this answer only fills the gap.
      if (ticket.live && recordId.current === null) adoptOpening(answer);
    } catch {
      // The next tick tries again.
    }
  }, [adoptOpening, forgetRecord, guard, heartbeat, openRequest, recordTicket]);

  useEffect(() => {
    if (!token || !identityId) return undefined;
    const timer = setInterval(() => void tick(), TALK_HEARTBEAT_MS);
    return () => clearInterval(timer);
  }, [tick, token, identityId, kind, targetId, locale]);

  const setMode = useCallback(
    async (next: TalkMode) => {
      if (next !== 'Text' && !callsAllowed) return;
      modeRef.current = next;
      setModeState(next);
      const { token: tk, identityId: identity } = latest.current;
      const id = recordId.current;
      if (!tk || !id) return;
      const ticket = recordTicket();
      try {
        const answer = await heartbeat(tk, id, next);
        if (!ticket.ok) return;
        setSession(answer);
        if (next !== 'Text' && identity) {
          const opening = await openRequest(tk, identity, next);
          if (!ticket.ok) return;
          setOpened(opening);
          setCall(opening.call);
        }
      } catch (failure) {
        if (!ticket.ok) return;
        // The record ended meanwhile (someone else ended it): as for a tick, it is forgotten and
        // the conversation goes on without one, its chat in view.
        if (recordGone(failure)) forgetRecord();
        else setError(errorText(failure, t));
      }
    },
    [callsAllowed, forgetRecord, heartbeat, openRequest, recordTicket, t],
  );

  const start = useCallback(async () => {
    const { token: tk, identityId: identity } = latest.current;
    if (!tk || !identity || startingRef.current) return;
    startingRef.current = true;
    setStarting(true);
    setError(null);
    const ticket = guard.take();
    try {
      const answer = await openRequest(tk, identity, modeRef.current, true);
      if (ticket.apply()) adoptOpening(answer);
    } catch (failure) {
      if (ticket.live) setError(errorText(failure, t));
    } finally {
      startingRef.current = false;
      setStarting(false);
    }
  }, [adoptOpening, guard, openRequest, t]);

  const end = useCallback(async (): Promise<TalkSession | null> => {
    const tk = latest.current.token;
    const id = recordId.current;
    if (!tk || !id) return null;
    const ticket = recordTicket();
    try {
      const ended = await endTalkSession(tk, id);
      if (!ticket.ok) return null;
      forgetRecord();
      modeRef.current = 'Text';
      setModeState('Text');
      return ended;
    } catch (failure) {
      if (ticket.ok) setError(errorText(failure, t));
      return null;
    }
  }, [forgetRecord, recordTicket, t]);

  const recordAction = useCallback(
    async (work: (tk: string, id: string) => Promise<TalkSession>) => {
      const tk = latest.current.token;
      const id = recordId.current;
      if (!tk || !id) return;
      const ticket = recordTicket();
      try {
        const answer = await work(tk, id);
        if (ticket.ok) setSession(answer);
      } catch (failure) {
        if (!ticket.ok) return;
        if (recordGone(failure)) forgetRecord();
        else setError(errorText(failure, t));
      }
    },
    [forgetRecord, recordTicket, t],
  );

  const setTranscription = useCallback((on: boolean) => recordAction((tk, id) => setTalkTranscription(tk, id, on)), [recordAction]);
  const setRecording = useCallback((on: boolean) => recordAction((tk, id) => (on ? startRecording(tk, id) : stopRecording(tk, id))), [recordAction]);
  const reportTalkSeconds = useCallback((seconds: number) => {
    if (seconds > talkSeconds.current) talkSeconds.current = seconds;
  }, []);
  const adopt = useCallback(
    (record: TalkSession) => {
      setSession(record);
      setRecordId(record.id);
    },
    [setRecordId],
  );

  // A new visit of the address sets the mode it names. A call asked for where no running record
  // is known yet (one another member started a moment ago, whose ring was answered) is looked
  // for at once, so its view is on screen to join it.
  const followed = useRef(visit);
  useEffect(() => {
    if (followed.current === visit) return;
    followed.current = visit;
    void (async () => {
      if (firstMode !== modeRef.current) await setMode(firstMode);
      if (firstMode !== 'Text' && recordId.current === null) await tick();
    })();
  }, [visit, firstMode, setMode, tick]);

  return useMemo(
    () => ({ opened, session, call, mode, error, starting, setMode, start, end, setTranscription, setRecording, reportTalkSeconds, adopt, refresh: tick }),
    [opened, session, call, mode, error, starting, setMode, start, end, setTranscription, setRecording, reportTalkSeconds, adopt, tick],
  );
}
