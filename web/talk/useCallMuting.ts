import { useCallback, useEffect, useRef, useState } from 'react';
import { muteInCircle, unmuteInCircle } from '../api/circles.ts';
import { errorText } from '../api/errorText.ts';
import { muteInConversation } from '../api/talk.ts';
import { useTranslation } from '../i18n/index.ts';
import { useKeyedActions } from '../state/keyedActions.ts';
import { holderName, isHeldMuted, myMuteForEveryone, NudgeClock, playerIdOf, viewOfUser, WANTS_TO_SPEAK_EVENT, type MuteView, type TalkMuting } from './muting.ts';
import type { CallSnapshot, VideoCall } from './sdk/types.ts';

export const NUDGE_SHOWN_MS = 60_000;
const NUDGE_TICK_MS = 500;
const NUDGE_EXPIRY_TICK_MS = 5_000;
/** Every mute action of a call shares one runner: one at a time, the last failure shown. */
const MUTE_ACTION = 'mute';

export interface CallMuting {
  held: boolean;
  holder: string;
  viewOf(userId: string): MuteView;
  mutedHere: ReadonlySet<string>;
  nudged: ReadonlyMap<string, number>;
  /** The member can lift the mute of a nudged user (the badge's pill). */
  canLift(userId: string): boolean;
  busy: boolean;
  actionError: string | null;
  clearError(): void;
  muteForMe(userId: string): Promise<boolean>;
  unmuteForMe(userId: string): Promise<boolean>;
  muteForEveryone(userId: string): Promise<boolean>;
  unmuteForEveryone(userId: string): Promise<boolean>;
  muteHere(userId: string): Promise<boolean>;
  unmuteHere(userId: string): Promise<boolean>;
  unmuteNudged(userId: string): Promise<boolean>;
}

/** The mute model inside one shown call: sound, nudges, speak requests and the mute actions. */
export function useCallMuting(call: VideoCall, snapshot: CallSnapshot, muting: TalkMuting): CallMuting {
  const { t } = useTranslation();
  const [mutedHere, setMutedHere] = useState<ReadonlySet<string>>(new Set());
  const [nudged, setNudged] = useState<ReadonlyMap<string, number>>(new Map());
  const actions = useKeyedActions((error) => errorText(error, t));
  const othersClock = useRef(new NudgeClock());
  const meClock = useRef(new NudgeClock());
  // The ticks read the latest values without restarting their timers.
  const latest = useRef({ snapshot, muting, mutedHere });
  latest.current = { snapshot, muting, mutedHere };

  const circle = muting.kind === 'Circle';
  const held = isHeldMuted(snapshot.canSendAudio, muting);
  const heldForEveryone = myMuteForEveryone(muting) !== null;
  const viewOf = useCallback((userId: string) => viewOfUser(userId, latest.current.muting), []);

  const nudge = useCallback((userId: string) => {
    const now = Date.now();
    if (!othersClock.current.attempt(userId, now)) return;
    setNudged((held) => new Map(held).set(userId, now));
  }, []);
  const forget = useCallback((userId: string) => {
    othersClock.current.clear(userId);
    setNudged((held) => {
      if (!held.has(userId)) return held;
      const next = new Map(held);
      next.delete(userId);
      return next;
    });
  }, []);

  // A personal mute silences the muted member for its maker only; tracks change only when needed.
  useEffect(() => {
    for (const p of snapshot.participants) {
      if (p.isLocal || !p.audioStream) continue;
      const on = viewOfUser(p.userId, muting).personal === null;
      for (const track of p.audioStream.getAudioTracks()) if (track.enabled !== on) track.enabled = on;
    }
  }, [snapshot.participants, muting]);

  // Held muted for everyone: the member's own microphone stays off while the mute lasts.
  useEffect(() => {
    if (heldForEveryone && !snapshot.microphone.muted) void call.disableMicrophone().catch(() => undefined);
  }, [call, heldForEveryone, snapshot.microphone.muted]);

  useEffect(() => {
    const tick = setInterval(() => {
      const { snapshot: s, muting: m } = latest.current;
      for (const p of s.participants) if (!p.isLocal && p.isSpeaking && viewOfUser(p.userId, m).personal) nudge(p.userId);
    }, NUDGE_TICK_MS);
    const expiry = setInterval(() => {
      const cutoff = Date.now() - NUDGE_SHOWN_MS;
      setNudged((held) => {
        const next = new Map([...held].filter(([, at]) => at >= cutoff));
        return next.size === held.size ? held : next;
      });
    }, NUDGE_EXPIRY_TICK_MS);
    return () => {
      clearInterval(tick);
      clearInterval(expiry);
    };
  }, [nudge]);

  // Without the capability to send audio the library stops listening for speech: the member
  // would never be heard asking to speak. So we listen while the call holds them so, and, as the
  // library does, only while they are in it: a call left under its view (ended for everyone)
  // must not keep the microphone open.
  const inCall = snapshot.callingState === 'joined' || snapshot.callingState === 'reconnecting';
  const heldByCall = held && !snapshot.canSendAudio && inCall;
  useEffect(() => (heldByCall ? call.listenForSpeech() : undefined), [call, heldByCall]);

  useEffect(() => {
    if (held && snapshot.microphone.speakingWhileMuted && meClock.current.attempt('me')) {
      void call.sendCustomEvent(WANTS_TO_SPEAK_EVENT).catch(() => undefined);
    }
  }, [call, held, snapshot.microphone.speakingWhileMuted]);

  useEffect(
    () =>
      call.onCustomEvent((event) => {
        if (event.type !== WANTS_TO_SPEAK_EVENT || !event.userId) return;
        const { muting: m, mutedHere: here } = latest.current;
        if (m.kind === 'Circle') {
          if (viewOfUser(event.userId, m).everyone && m.canManage) nudge(event.userId);
        } else if (here.has(event.userId)) {
          nudge(event.userId);
        }
      }),
    [call, nudge],
  );

  const run = async (work: () => Promise<void>): Promise<boolean> => (await actions.run(MUTE_ACTION, work)).ok;

  const circleCall = (userId: string, forEveryone: boolean, mute: boolean) =>
    run(async () => {
      const m = latest.current.muting;
      const playerId = playerIdOf(userId, m.participants);
      if (!m.token || !m.circleId || !playerId) throw new Error(t('errors.generic'));
      if (mute) {
        await muteInCircle(m.token, m.circleId, { playerId, identityId: m.myIdentityId, forEveryone });
      } else {
        const view = viewOfUser(userId, m);
        const lift = forEveryone ? view.everyone : view.personal;
        if (lift) await unmuteInCircle(m.token, m.circleId, lift.id);
        forget(userId);
      }
      await m.refresh();
    });

  const conversationCall = (userId: string, mute: boolean) =>
    run(async () => {
      const m = latest.current.muting;
      const playerId = playerIdOf(userId, m.participants);
      // A conversation mute belongs to a record: without a current one there is nothing to send it for.
      if (!m.token || !playerId || m.sessionId === '') throw new Error(t('errors.generic'));
      await muteInConversation(m.token, m.sessionId, playerId, mute);
      setMutedHere((held) => {
        const next = new Set(held);
        if (mute) next.add(userId);
        else next.delete(userId);
        return next;
      });
      if (!mute) forget(userId);
    });

  const canLift = (userId: string) => (circle ? (() => {
    const view = viewOf(userId);
    return view.personal !== null || (view.everyone !== null && muting.canManage);
  })() : mutedHere.has(userId));

  return {
    held,
    holder: holderName(muting),
    viewOf,
    mutedHere,
    nudged,
    canLift,
    busy: actions.isBusy(MUTE_ACTION),
    actionError: actions.errorOf(MUTE_ACTION),
    clearError: () => actions.clearError(MUTE_ACTION),
    muteForMe: (u) => circleCall(u, false, true),
    unmuteForMe: (u) => circleCall(u, false, false),
    muteForEveryone: (u) => circleCall(u, true, true),
    unmuteForEveryone: (u) => circleCall(u, true, false),
    muteHere: (u) => conversationCall(u, true),
    unmuteHere: (u) => conversationCall(u, false),
    unmuteNudged: async (u) => {
      if (!circle) return conversationCall(u, false);
      const view = viewOf(u);
      if (view.personal) return circleCall(u, false, false);
      if (view.everyone && latest.current.muting.canManage) return circleCall(u, true, false);
      return false;
    },
  };
}
