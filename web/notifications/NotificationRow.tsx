import type { ReactNode } from 'react';
import type { AppNotification } from '../api/notifications.ts';
import { Colors, MemberText, OPText, Spinner } from '../ui/index.ts';
import styles from './NotificationRow.module.css';
import { notificationTime } from './rowTime.ts';

export interface NotificationRowProps {
  item: AppNotification;
  locale: string;
  busy?: boolean;
  onPress?: () => void;
}

export function NotificationRow({ item, locale, busy = false, onPress }: NotificationRowProps) {
  const unread = item.readUtc === null;
  return (
    <button
      type="button"
      className={[styles.row, unread ? styles.unread : ''].filter(Boolean).join(' ')}
      disabled={busy}
      aria-busy={busy}
      data-unread={unread}
      onClick={onPress}
    >
      <RowTexts title={item.title} body={item.body}>
        <OPText variant="caption" tone="secondary">
          {notificationTime(item.createdUtc, locale)}
        </OPText>
      </RowTexts>
      {busy ? (
        <span className={styles.end}>
          <Spinner color={Colors.text} />
        </span>
      ) : unread ? (
        <span className={`${styles.end} ${styles.dot}`} aria-hidden="true" />
      ) : null}
    </button>
  );
}

/** The title and body block of a row, shared with rows that are not notifications. */
export function RowTexts({ title, body, children }: { title: string; body: string | null; children?: ReactNode }) {
  return (
    <span className={styles.texts}>
      <OPText variant="bodyStrong">
        <MemberText text={title} kind="title" />
      </OPText>
      {body ? (
        <OPText variant="caption" tone="secondary">
          <MemberText text={body} kind="body" />
        </OPText>
      ) : null}
      {children}
    </span>
  );
}
