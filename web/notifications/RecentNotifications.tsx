import { useNavigate } from 'react-router';
import { useTranslation } from '../i18n/index.ts';
import { NOTIFICATIONS_PAGE_SIZE, useNotifications } from './notifications.tsx';
import { OPButton, OPText } from '../ui/index.ts';
import { NotificationRow, RowTexts } from './NotificationRow.tsx';
import styles from './NotificationRow.module.css';
import { connectionHref, openNotification, type NotificationRouter } from './routing.ts';

export interface RecentExtraRow {
  key: string;
  title: string;
  body: string | null;
  connectionId?: string;
}

export interface RecentNotificationsProps {
  extra?: readonly RecentExtraRow[];
}

/** The router of the notification screens, on the app's router. */
export function useNotificationRouter(): NotificationRouter {
  const navigate = useNavigate();
  return { push: (href) => void navigate(href) };
}

/** The unread real-life notifications, with rows the embedding screen adds of its own. */
export function RecentNotifications({ extra = [] }: RecentNotificationsProps) {
  const { items, markRead } = useNotifications();
  const { locale, t } = useTranslation();
  const router = useNotificationRouter();
  // At most a page: the full list is one press away.
  const recent = (items ?? []).filter((item) => item.readUtc === null && item.category === 'realLife').slice(0, NOTIFICATIONS_PAGE_SIZE);
  if (recent.length === 0 && extra.length === 0) return null;

  return (
    <section className={styles.section}>
      <div className={styles.head}>
        <OPText variant="eyebrow">{t('app.notifications.recent')}</OPText>
        <button type="button" className={styles.headLink} onClick={() => router.push('/notifications')}>
          <OPText variant="caption" tone="accent">
            {t('app.notifications.title')}
          </OPText>
        </button>
      </div>
      {recent.map((item) => (
        <NotificationRow
          key={item.id}
          item={item}
          locale={locale}
          onPress={() => {
            // Opening does not wait for the mark: the screen it leads to matters more.
            markRead([item.id]).catch(() => undefined);
            openNotification(item, router);
          }}
        />
      ))}
      {extra.map((row) => {
        const href = connectionHref(row.connectionId);
        return (
          <div key={row.key} className={styles.row}>
            <RowTexts title={row.title} body={row.body}>
              {href ? (
                <OPButton variant="ghost" compact label={t('app.links.openConnection')} onPress={() => router.push(href)} />
              ) : null}
            </RowTexts>
          </div>
        );
      })}
    </section>
  );
}
