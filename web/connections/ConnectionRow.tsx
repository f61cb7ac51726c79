import type { CSSProperties } from 'react';
import type { Connection } from '../api/connections.ts';
import { useTranslation } from '../i18n/index.ts';
import { Colors, colorVar, IdentityAvatar, MemberText, OPButton, OPText, Radius, Spacing, Spinner } from '../ui/index.ts';
import { bucketOf, displayName, rowMeetings, sharedCircleNames, statusLine } from './connectionTexts.ts';

export interface ConnectionRowProps {
  connection: Connection;
  onOpen: () => void;
  /** Only for a request waiting for this member. */
  onAccept?: () => void;
  onDecline?: () => void;
  /** An accept or decline of this row is running. */
  busy?: boolean;
  /** Another row's action is running: this row's buttons wait. */
  locked?: boolean;
  canAccept?: boolean;
}

const box: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: Spacing.two,
  padding: Spacing.two,
  borderRadius: Radius.md,
  backgroundColor: colorVar('fillSubtle'),
};

const open: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: Spacing.three,
  flex: 1,
  minWidth: 0,
  padding: 0,
  border: 0,
  background: 'none',
  color: 'inherit',
  textAlign: 'inherit',
  cursor: 'pointer',
};

/** One connection of the tab: who, since when, shared circles and meetings; a waiting request can be answered here. */
export function ConnectionRow({ connection, onOpen, onAccept, onDecline, busy = false, locked = false, canAccept = true }: ConnectionRowProps) {
  const { t, locale } = useTranslation();
  const name = displayName(connection, t);
  const circles = sharedCircleNames(connection);
  const meetings = rowMeetings(connection, t);
  const waiting = bucketOf(connection) === 'waiting';
  return (
    <div style={box} data-testid="connection-row">
      <button type="button" style={open} onClick={onOpen}>
        <IdentityAvatar name={name} imageUrl={connection.other?.imageUrl ?? null} seed={connection.other?.id ?? connection.id} size={44} />
        <span style={{ display: 'flex', flexDirection: 'column', gap: Spacing.half, flex: 1, minWidth: 0 }}>
          <OPText variant="bodyStrong" numberOfLines={1}>
            <MemberText text={name} />
          </OPText>
          <OPText variant="caption" tone="secondary">
            {statusLine(connection, t, locale)}
          </OPText>
          {circles ? (
            <OPText variant="caption" tone="secondary" numberOfLines={1}>
              {circles}
            </OPText>
          ) : null}
          {meetings ? (
            <OPText variant="caption" tone="accent">
              {meetings}
            </OPText>
          ) : null}
        </span>
      </button>
      {waiting ? (
        busy ? (
          <Spinner color={Colors.textSecondary} />
        ) : (
          <span style={{ display: 'flex', gap: Spacing.one }}>
            <OPButton compact label={t('app.connections.accept')} disabled={!canAccept || locked} onPress={onAccept} />
            <OPButton compact variant="ghost" label={t('app.connections.decline')} disabled={locked} onPress={onDecline} />
          </span>
        )
      ) : null}
    </div>
  );
}
