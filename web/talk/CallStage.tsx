import { createContext, useContext, useEffect, useMemo, useRef, type ReactNode } from 'react';
import { useTalk } from './talk.tsx';
import { activatesSurface, pressedSurface } from './press.ts';
import type { TileOverlayProps } from './sdk/types.ts';
import '../assets/widget-theme.css';

export interface CallStageProps {
  onHangup(): void;
  badgeFor(userId: string): ReactNode;
  onParticipantPress(userId: string): void;
}

type TileActions = Pick<CallStageProps, 'badgeFor' | 'onParticipantPress'>;

// The widgets keep their tiles memoised: a tile hears a new badge through the context, which
// reaches it past the memo, not through the props of a render that never comes.
const TileActionsContext = createContext<TileActions>({ badgeFor: () => null, onParticipantPress: () => undefined });

function TileUi({ userId, isLocal, Default, tile }: TileOverlayProps) {
  const actions = useContext(TileActionsContext);
  const latest = useRef(actions);
  latest.current = actions;

  // The whole tile opens the participant's sheet, not only the name bar the overlay draws.
  useEffect(() => {
    if (isLocal || !tile) return undefined;
    const onClick = (event: MouseEvent) => {
      if (pressedSurface(tile, event.target)) latest.current.onParticipantPress(userId);
    };
    const onKeyDown = (event: KeyboardEvent) => {
      if (!activatesSurface(tile, event)) return;
      event.preventDefault();
      latest.current.onParticipantPress(userId);
    };
    const hadTabIndex = tile.getAttribute('tabindex');
    tile.tabIndex = 0;
    tile.addEventListener('click', onClick);
    tile.addEventListener('keydown', onKeyDown);
    return () => {
      tile.removeEventListener('click', onClick);
      tile.removeEventListener('keydown', onKeyDown);
      if (hadTabIndex === null) tile.removeAttribute('tabindex');
      else tile.setAttribute('tabindex', hadTabIndex);
    };
  }, [tile, userId, isLocal]);

  const badge = isLocal ? null : actions.badgeFor(userId);
  return (
    <div className="op-tile-ui" data-user-id={userId}>
      <Default />
      {badge ? <div className="op-tile-badge">{badge}</div> : null}
    </div>
  );
}

/** The video call's stage: the speaker layout with its bar at the bottom and the controls. */
export function CallStage({ onHangup, badgeFor, onParticipantPress }: CallStageProps) {
  const { sdk } = useTalk();
  const actions = useMemo(() => ({ badgeFor, onParticipantPress }), [badgeFor, onParticipantPress]);
  if (!sdk) return null;
  const { SpeakerStage } = sdk.widgets;
  return (
    <TileActionsContext.Provider value={actions}>
      <SpeakerStage className="op-call-stage" onLeave={onHangup} TileOverlay={TileUi} />
    </TileActionsContext.Provider>
  );
}
