import { useNavigate } from 'react-router';
import { useTranslation } from '../../../i18n/index.ts';
import { useIdentity } from '../../../state/identity.tsx';
import { useNotifications } from '../../../notifications/notifications.tsx';
import { NO_LOCATION_SERVICE, usePresence } from '../../../presence/presence.tsx';
import { HUB_ROWS, type HubRow } from '../../../tabs/hubRows.ts';
import { badgeCount, notificationsButtonCount, realLifeCaption } from '../../../tabs/tabs.ts';
import { GroundScreen, OfflineBanner, OPButton, OPText, paletteVar } from '../../../ui/index.ts';
import styles from '../../../tabs/ConnectHub.module.css';

function RowBody({ row, caption }: { row: HubRow; caption: { text: string; tone: 'secondary' | 'hero' } | null }) {
  const { t } = useTranslation();
  return (
    <>
      <span className={styles.dot} style={{ backgroundColor: paletteVar(row.dot) }} aria-hidden="true" />
      <span className={styles.rowText}>
        <OPText variant="bodyStrong">{t(row.labelKey)}</OPText>
        {caption ? (
          <OPText variant="caption" tone={caption.tone}>
            {caption.text}
          </OPText>
        ) : null}
      </span>
    </>
  );
}

/** The Connect hub, the start screen of a signed-in member. */
export default function ConnectHubScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { offline } = useIdentity();
  const { counts } = useNotifications();
  const presence = usePresence();
  const real = realLifeCaption({
    enabledIdentity: presence.enabledIdentity,
    nearbyActive: presence.nearbyActive,
    nearbyCount: presence.nearby.length,
    noLocationService: presence.error === NO_LOCATION_SERVICE,
  });
  const realBadge = badgeCount(counts.unreadRealLife);
  const unread = notificationsButtonCount(counts.unread);

  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={styles.scroll}>
        <div className={styles.header}>
          <OfflineBanner visible={offline} />
          <OPText variant="title">{t('app.connect.title')}</OPText>
        </div>
        <div className={styles.rows}>
          {HUB_ROWS.map((row) => {
            const caption =
              row.key === 'vr'
                ? { text: t('app.connect.soon'), tone: 'secondary' as const }
                : row.key === 'real'
                  ? { text: t(real.key, real.params), tone: real.tone }
                  : null;
            if (row.href === null) {
              return (
                <div key={row.key} className={`${styles.row} ${styles.inert}`}>
                  <RowBody row={row} caption={caption} />
                </div>
              );
            }
            const href = row.href;
            return (
              <button key={row.key} type="button" className={styles.row} data-row={row.key} onClick={() => void navigate(href)}>
                <RowBody row={row} caption={caption} />
                {row.key === 'real' && realBadge !== null ? (
                  <span className={styles.realBadge} data-testid="real-life-badge">
                    {realBadge}
                  </span>
                ) : null}
              </button>
            );
          })}
        </div>
        <div className={styles.links}>
          <OPButton variant="ghost" label={t('app.talk.conversations')} onPress={() => void navigate('/talk/sessions')} />
          {unread === null ? null : (
            <OPButton
              variant="ghost"
              label={t('app.notifications.title')}
              labelTail={` (${unread})`}
              onPress={() => void navigate('/notifications')}
            />
          )}
        </div>
      </div>
    </GroundScreen>
  );
}
