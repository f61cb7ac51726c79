import { useEffect, useRef, useState } from 'react';
import type { TalkParticipant } from '../api/talk.ts';
import { useTranslation } from '../i18n/index.ts';
import { Colors, IdentityAvatar, MemberText, OPButton, OPText } from '../ui/index.ts';
import { MuteBadge, displayName } from './CallMuteParts.tsx';
import { formatMinutesSeconds } from '../api/time.ts';
import { isSilencedForMe, participantOfUser } from './muting.ts';
import { activatesSurface, pressedSurface } from './press.ts';
import type { CallSnapshot, VideoCall } from './sdk/types.ts';
import styles from './Talk.module.css';
import type { CallMuting } from './useCallMuting.ts';

const TICK_MS = 500;

export interface VoiceRoomProps {
  call: VideoCall;
  snapshot: CallSnapshot;
  participants: readonly TalkParticipant[];
  muting: CallMuting;
  circle: boolean;
  onCameraOn(): void;
  onHangup(): void;
  onParticipantPress(userId: string): void;
}

/** Who is in a voice call, latest speaker first, with the member's own controls below. */
export function VoiceRoom({ call, snapshot, participants, muting, circle, onCameraOn, onHangup, onParticipantPress }: VoiceRoomProps) {
  const { t } = useTranslation();
  const latest = useRef(snapshot);
  latest.current = snapshot;
  const spoken = useRef(new Map<string, { last: number; seconds: number }>());
  const [order, setOrder] = useState<string[]>([]);

  useEffect(() => {
    const timer = setInterval(() => {
      const now = Date.now();
      for (const p of latest.current.participants) {
        if (!p.isSpeaking) continue;
        const held = spoken.current.get(p.userId) ?? { last: 0, seconds: 0 };
        spoken.current.set(p.userId, { last: now, seconds: held.seconds + 0.5 });
      }
      const ids = latest.current.participants.map((p) => p.userId);
      const ranked = ids
        .map((id, i) => ({ id, i, last: spoken.current.get(id)?.last ?? -1 }))
        .sort((a, b) => b.last - a.last || a.i - b.i)
        .map((r) => r.id);
      setOrder((held) => (held.join('|') === ranked.join('|') ? held : ranked));
    }, TICK_MS);
    return () => clearInterval(timer);
  }, []);

  const position = (userId: string) => {
    const at = order.indexOf(userId);
    return at === -1 ? 999 : at;
  };
  const rows = [...snapshot.participants].sort((a, b) => {
    const na = muting.nudged.has(a.userId) ? 0 : 1;
    const nb = muting.nudged.has(b.userId) ? 0 : 1;
    return na - nb || position(a.userId) - position(b.userId);
  });

  return (
    <div className={styles.room}>
      {rows.map((p) => {
        const record = participantOfUser(p.userId, participants);
        const name = displayName(p.userId, p, participants);
        const silenced = !p.isLocal && (isSilencedForMe(muting.viewOf(p.userId)) || muting.mutedHere.has(p.userId));
        const audible = p.isSpeaking && !silenced;
        const observed = Math.floor(spoken.current.get(p.userId)?.seconds ?? 0);
        const talked = Math.max(record?.talkSeconds ?? 0, observed);
        const edge = muting.nudged.has(p.userId) ? styles.participantNudged : audible ? styles.participantSpeaking : '';
        return (
          <div
            key={p.sessionId}
            role={p.isLocal ? undefined : 'button'}
            tabIndex={p.isLocal ? undefined : 0}
            onClick={
              p.isLocal
                ? undefined
                : (event) => {
                    if (pressedSurface(event.currentTarget, event.target)) onParticipantPress(p.userId);
                  }
            }
            onKeyDown={
              p.isLocal
                ? undefined
                : (event) => {
                    if (!activatesSurface(event.currentTarget, event)) return;
                    event.preventDefault();
                    onParticipantPress(p.userId);
                  }
            }
            className={[styles.participant, p.isLocal ? styles.participantHere : '', edge].filter(Boolean).join(' ')}
          >
            <IdentityAvatar name={name || '?'} imageUrl={p.image} seed={p.userId} size={44} />
            <div className={styles.participantText}>
              <OPText variant="bodyStrong" tone={audible ? 'accent' : 'primary'}>
                <MemberText text={name || t('app.connections.unknownMember')} />
              </OPText>
              <OPText variant="caption" tone="secondary">
                {p.isSpeaking ? t('app.talk.speaking') : t('app.talk.talkTime', { time: formatMinutesSeconds(talked) })}
              </OPText>
              {p.isLocal ? null : <MuteBadge userId={p.userId} muting={muting} circle={circle} />}
            </div>
            {p.isLocal ? <OPText variant="caption" tone="secondary">{t('app.circles.you')}</OPText> : null}
          </div>
        );
      })}
      {snapshot.participants.length <= 1 ? <OPText variant="body" tone="secondary">{t('app.talk.alone')}</OPText> : null}
      <div className={styles.roomControls}>
        {muting.held ? (
          <OPText variant="caption" tone="secondary" role="status">
            {muting.holder ? t('app.talk.youAreMutedBy', { name: muting.holder }) : t('app.talk.youAreMuted')}
          </OPText>
        ) : (
          <OPButton
            variant="secondary"
            compact
            label={snapshot.microphone.muted ? t('app.talk.unmute') : t('app.talk.mute')}
            onPress={() => void call.toggleMicrophone().catch(() => undefined)}
          />
        )}
        <OPButton variant="secondary" compact label={t('app.talk.cameraOn')} onPress={onCameraOn} />
        <OPButton compact color={Colors.accent} label={t('app.talk.hangUp')} onPress={onHangup} />
      </div>
    </div>
  );
}
