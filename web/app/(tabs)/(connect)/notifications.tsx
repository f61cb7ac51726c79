import { useEffect, useState } from 'react';
import type { AppNotification } from '../../../api/notifications.ts';
import { useTranslation } from '../../../i18n/index.ts';
import { NotificationRow } from '../../../notifications/NotificationRow.tsx';
import { useNotificationRouter } from '../../../notifications/RecentNotifications.tsx';
import { openNotification, type NotificationGroup } from '../../../notifications/routing.ts';
import { useFilteredNotifications } from '../../../notifications/useFilteredNotifications.ts';
import styles from '../../../notifications/NotificationsScreen.module.css';
import { useAnswerGuard } from '../../../state/answerGuard.ts';
import { useAuth } from '../../../state/auth.tsx';
import { NOTIFICATIONS_PAGE_SIZE, useNotifications } from '../../../notifications/notifications.tsx';
import { Chip, Colors, FailureText, GroundScreen, OPButton, OPText, ScreenHeader, Spinner, useShownWindow } from '../../../ui/index.ts';

type Filter = 'all' | NotificationGroup;
const FILTERS: readonly Filter[] = ['all', 'connections', 'realLife', 'orvantance', 'talk'];

/** The member's notifications, all or by group, opened at their screens. */
export default function NotificationsScreen() {
  const { t, locale } = useTranslation();
  const { token } = useAuth();
  const router = useNotificationRouter();
  const notifications = useNotifications();
  const [filter, setFilter] = useState<Filter>('all');
  const filtered = useFilteredNotifications(filter === 'all' ? null : filter, token, locale);
  const [markingAll, setMarkingAll] = useState(false);
  const [openingId, setOpeningId] = useState<string | null>(null);
  const [moreBusy, setMoreBusy] = useState(false);
  const [actionError, setActionError] = useState<string | null>(null);
  // A mark that answers after the member has left the screen or signed out opens nothing.
  const guard = useAnswerGuard(token);

  const { refresh } = notifications;
  useEffect(() => {
    refresh().catch(() => undefined);
  }, [refresh]);

  const shown =
    filter === 'all'
      ? { items: notifications.items, nextCursor: notifications.nextCursor, error: notifications.error }
      : { items: filtered.items, nextCursor: filtered.nextCursor, error: filtered.error };
  const rows = useShownWindow(shown.items, NOTIFICATIONS_PAGE_SIZE, filter);

  const markAll = async () => {
    setMarkingAll(true);
    setActionError(null);
    try {
      await notifications.markRead();
    } catch {
      setActionError(t('errors.generic'));
    } finally {
      setMarkingAll(false);
    }
  };

  const open = async (item: AppNotification) => {
    const ticket = guard.take();
    setOpeningId(item.id);
    setActionError(null);
    let marked = item.readUtc !== null;
    if (!marked) {
      try {
        await notifications.markRead([item.id]);
        marked = true;
      } catch {
        if (ticket.live) setActionError(t('errors.generic'));
      }
    }
    if (!ticket.live) return;
    setOpeningId(null);
    if (marked && filter !== 'all') filtered.markLocallyRead(item.id);
    openNotification(item, router);
  };

  // One page request at a time, whichever list it is for.
  // Rows already here are drawn first; the backend is asked for a page only when none are left.
  const showMore = async () => {
    if (moreBusy) return;
    if (rows.hidden > 0) {
      rows.more();
      return;
    }
    setMoreBusy(true);
    try {
      await (filter === 'all' ? notifications.loadMore() : filtered.loadMore());
      rows.more();
    } finally {
      setMoreBusy(false);
    }
  };

  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={styles.scroll}>
        <ScreenHeader title={t('app.notifications.title')} fallbackHref="/" />
        <div className={styles.chips} role="radiogroup">
          {FILTERS.map((group) => (
            <Chip key={group} kind="radio" label={t(`app.orvantance.filters.${group}`)} selected={group === filter} onPress={() => setFilter(group)} />
          ))}
        </div>
        {notifications.counts.unread > 0 ? (
          <OPButton variant="ghost" label={t('app.notifications.markAllRead')} loading={markingAll} onPress={() => void markAll()} />
        ) : null}
        <FailureText text={actionError} />
        <FailureText text={shown.error ? t(shown.error) : null} tone="secondary" />
        {rows.shown === null ? (
          shown.error ? null : (
            <div className={styles.loading}>
              <Spinner color={Colors.textSecondary} />
            </div>
          )
        ) : rows.shown.length === 0 ? (
          <OPText variant="body" tone="secondary">
            {t('app.notifications.empty')}
          </OPText>
        ) : (
          <div className={styles.list}>
            {rows.shown.map((item) => (
              <NotificationRow key={item.id} item={item} locale={locale} busy={openingId === item.id} onPress={() => void open(item)} />
            ))}
          </div>
        )}
        {shown.nextCursor !== null || rows.hidden > 0 ? (
          <OPButton variant="ghost" label={t('app.notifications.showMore')} loading={moreBusy} onPress={() => void showMore()} />
        ) : null}
      </div>
    </GroundScreen>
  );
}
