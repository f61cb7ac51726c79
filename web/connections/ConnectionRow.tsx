import type { Connection } from '../api/connections.ts';
import { useTranslation } from '../i18n/index.ts';
import { avatarSeed, Colors, IdentityAvatar, MemberText, OPButton, OPText, Spinner } from '../ui/index.ts';
import { bucketOf, displayName, rowMeetings, sharedCircleNames, statusLine } from './connectionTexts.ts';
import styles from './Connections.module.css';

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

/** One connection of the tab: who, since when, shared circles and meetings; a waiting request can be answered here. */
export function ConnectionRow({ connection, onOpen, onAccept, onDecline, busy = false, locked = false, canAccept = true }: ConnectionRowProps) {
  const { t, locale } = useTranslation();
  const name = displayName(connection, t);
  const circles = sharedCircleNames(connection);
  const meetings = rowMeetings(connection, t);
  const waiting = bucketOf(connection) === 'waiting';
  return (
    <div className={styles.row} data-testid="connection-row">
      <button type="button" className={styles.rowOpen} onClick={onOpen}>
        <IdentityAvatar name={name} imageUrl={connection.other?.imageUrl ?? null} seed={avatarSeed(connection.other?.id, connection.id)} size={44} />
        <span className={styles.rowText}>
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
          <span className={styles.rowAnswers}>
            <OPButton compact label={t('app.connections.accept')} disabled={!canAccept || locked} onPress={onAccept} />
            <OPButton compact variant="ghost" label={t('app.connections.decline')} disabled={locked} onPress={onDecline} />
          </span>
        )
      ) : null}
    </div>
  );
}
