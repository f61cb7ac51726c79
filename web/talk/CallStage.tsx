import { useMemo, useRef, type ReactNode } from 'react';
import { useTalk } from '../state/talk.tsx';
import type { TileOverlayProps } from './sdk/types.ts';

export interface CallStageProps {
  onHangup(): void;
  badgeFor(userId: string): ReactNode;
  onParticipantPress(userId: string): void;
}

/** The video call's stage: the speaker layout with its bar at the bottom and the controls. */
export function CallStage({ onHangup, badgeFor, onParticipantPress }: CallStageProps) {
  const { sdk } = useTalk();
  const latest = useRef({ badgeFor, onParticipantPress });
  latest.current = { badgeFor, onParticipantPress };
  // One overlay component for the life of the stage, so the tiles are not rebuilt per render.
  const TileOverlay = useMemo(
    () =>
      function TileUi({ userId, isLocal, Default }: TileOverlayProps) {
        const badge = isLocal ? null : latest.current.badgeFor(userId);
        return (
          <div className="op-tile-ui" onClick={isLocal ? undefined : () => latest.current.onParticipantPress(userId)}>
            <Default />
            {badge ? <div className="op-tile-badge">{badge}</div> : null}
          </div>
        );
      },
    [],
  );
  if (!sdk) return null;
  const { SpeakerStage } = sdk.widgets;
  return <SpeakerStage className="op-call-stage" onLeave={onHangup} TileOverlay={TileOverlay} />;
}
