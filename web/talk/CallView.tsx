import { useEffect, useRef, useState } from 'react';
import type { TalkMode, TalkParticipant } from '../api/talk.ts';
import { useTranslation } from '../i18n/index.ts';
import { useTalk } from './talk.tsx';
import { Colors, OPButton, OPText, Spinner } from '../ui/index.ts';
import { CallStage } from './CallStage.tsx';
import { MuteBadge, ParticipantSheet, displayName } from './CallMuteParts.tsx';
import type { TalkMuting } from './muting.ts';
import { useObservable } from './sdk/observableValue.ts';
import type { VideoCall } from './sdk/types.ts';
import { failureDetail } from './failureDetail.ts';
import { Centred, TalkFailure } from './TalkScreenStates.tsx';
import { useCallMuting } from './useCallMuting.ts';
import { VoiceRoom } from './VoiceRoom.tsx';

export interface CallViewProps {
  callType: string;
  callId: string;
  video: boolean;
  participants: readonly TalkParticipant[];
  onMode(mode: TalkMode): void;
  onTalkSeconds(seconds: number): void;
  muting: TalkMuting;
}

/** Joins the conversation's call (reusing an instance the client holds) and shows it. */
export function CallView({ callType, callId, video, participants, onMode, onTalkSeconds, muting }: CallViewProps) {
  const { t } = useTranslation();
  const { videoClient, sdk } = useTalk();
  const [shown, setShown] = useState<VideoCall | null>(null);
  // What the call's failure said (its detail, or null), or no failure.
  const [failure, setFailure] = useState<{ detail: string | null } | null>(null);
  const videoRef = useRef(video);
  videoRef.current = video;

  useEffect(() => {
    if (!videoClient) return undefined;
    let live = true;
    const call = videoClient.call(callType, callId);
    const mine = {};
    viewOfCall.set(call, mine);
    const ours = () => viewOfCall.get(call) === mine;
    setShown(null);
    setFailure(null);
    void (async () => {
      try {
        await call.setCamera(videoRef.current);
        if (!live) return await abandon(call, ours);
        await call.enableMicrophone();
        if (!live) return await abandon(call, ours);
        const state = call.state.get().callingState;
        if (state !== 'joined' && state !== 'joining') await call.join();
        if (live) setShown(call);
        else await abandon(call, ours);
      } catch (error) {
        if (live) setFailure({ detail: failureDetail(error) });
      }
    })();
    return () => {
      live = false;
      setShown(null);
      // A view put up again at once for the same call (React does so in development) takes it
      // over: only a view that went for good leaves it. Leaving here would end the very ring
      // the member answered, before the new view could join it.
      queueMicrotask(() => {
        if (ours() && call.state.get().callingState !== 'left') void call.leave().catch(() => undefined);
      });
    };
  }, [videoClient, callType, callId]);

  useEffect(() => {
    if (shown) void shown.setCamera(video).catch(() => undefined);
  }, [shown, video]);

  if (failure !== null) {
    return (
      <TalkFailure text={t('app.talk.callFailed')} detail={failure.detail}>
        <OPButton variant="secondary" label={t('app.talk.backToChat')} onPress={() => onMode('Text')} />
      </TalkFailure>
    );
  }
  if (!shown || !sdk) {
    return (
      <Centred>
        <Spinner color={Colors.textSecondary} />
        <OPText variant="body" tone="secondary">{t('app.talk.joining')}</OPText>
      </Centred>
    );
  }
  const { CallScope } = sdk.widgets;
  return (
    <CallScope call={shown}>
      <CallRoom call={shown} video={video} participants={participants} onMode={onMode} onTalkSeconds={onTalkSeconds} muting={muting} />
    </CallScope>
  );
}

/** The view that holds each call now; one that gave it up to another view touches it no more. */
const viewOfCall = new WeakMap<VideoCall, object>();

/**
 * The view went (back to the chat, another screen) while the call was still being set up: the
 * camera or microphone that came on since, and a join that finished since, must not outlive
 * it, or the member would sit in a call with an open microphone and nothing on screen. A view
 * that another view of the same call has taken over leaves all of it to that one.
 */
async function abandon(call: VideoCall, ours: () => boolean): Promise<void> {
  if (!ours()) return;
  await call.setCamera(false).catch(() => undefined);
  await call.disableMicrophone().catch(() => undefined);
  if (call.state.get().callingState !== 'left') await call.leave().catch(() => undefined);
}

interface CallRoomProps {
  call: VideoCall;
  video: boolean;
  participants: readonly TalkParticipant[];
  onMode(mode: TalkMode): void;
  onTalkSeconds(seconds: number): void;
  muting: TalkMuting;
}

function CallRoom({ call, video, participants, onMode, onTalkSeconds, muting }: CallRoomProps) {
  const { sdk } = useTalk();
  const snapshot = useObservable(call.state);
  const callMuting = useCallMuting(call, snapshot, muting);
  const [pressed, setPressed] = useState<string | null>(null);
  const circle = muting.kind === 'Circle';
  useTalkSeconds(snapshot.participants.some((p) => p.isLocal && p.isSpeaking), onTalkSeconds);
  const inCall = pressed ? snapshot.participants.find((p) => p.userId === pressed) : undefined;

  const CallAudio = sdk?.widgets.CallAudio;
  return (
    <>
      {/* The others' sound, in either mode and across a switch between them. */}
      {CallAudio ? <CallAudio /> : null}
      {video ? (
        <CallStage
          onHangup={() => onMode('Text')}
          badgeFor={(userId) => <MuteBadge userId={userId} muting={callMuting} circle={circle} />}
          onParticipantPress={setPressed}
        />
      ) : (
        <VoiceRoom
          call={call}
          snapshot={snapshot}
          participants={participants}
          muting={callMuting}
          circle={circle}
          onCameraOn={() => onMode('Video')}
          onHangup={() => onMode('Text')}
          onParticipantPress={setPressed}
        />
      )}
      <ParticipantSheet
        userId={pressed}
        name={pressed ? displayName(pressed, inCall, participants) : ''}
        circle={circle}
        mayManage={muting.canManage}
        hasRecord={muting.sessionId !== ''}
        muting={callMuting}
        onClose={() => setPressed(null)}
      />
    </>
  );
}

/** Counts the member's own speaking time in half seconds and reports whole seconds. */
function useTalkSeconds(speaking: boolean, report: (seconds: number) => void): void {
  const latest = useRef({ speaking, report });
  latest.current = { speaking, report };
  useEffect(() => {
    let counter = 0;
    const timer = setInterval(() => {
      if (!latest.current.speaking) return;
      counter += 0.5;
      latest.current.report(Math.floor(counter));
    }, 500);
    return () => clearInterval(timer);
  }, []);
}
