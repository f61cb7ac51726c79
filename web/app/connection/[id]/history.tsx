import { useParams } from 'react-router';
import { formatDate } from '../../../api/time.ts';
import { historyEvents } from '../../../connections/connectionTexts.ts';
import { useConnectionDetail } from '../../../connections/useConnectionDetail.ts';
import { useTranslation } from '../../../i18n/index.ts';
import { useAuth } from '../../../state/auth.tsx';
import { useIdentity } from '../../../state/identity.tsx';
import { Colors, FailureText, KeyboardScreen, OPText, ScreenHeader, Spinner } from '../../../ui/index.ts';
import styles from '../../../connections/Connections.module.css';

export default function ConnectionHistoryScreen() {
  const id = useParams().id ?? '';
  return <ConnectionHistory key={id} id={id} />;
}

function ConnectionHistory({ id }: { id: string }) {
  const { t, locale } = useTranslation();
  const { playerId } = useAuth();
  const { identities } = useIdentity();
  const { fetched, loadError } = useConnectionDetail(id, { withMeetings: false });
  // A record without tags has no steps on record: nothing more will come for it.
  const events = fetched ? historyEvents(Array.isArray(fetched.tags) ? fetched.tags : [], playerId, identities, t) : null;

  return (
    <KeyboardScreen contentClassName={`${styles.content} ${styles.history}`}>
      <ScreenHeader title={t('app.connections.identityHistory')} fallbackHref="/connections" />
      <OPText tone="secondary">{t('app.connections.historyIntro')}</OPText>
      {loadError ? (
        <FailureText text={loadError} variant="body" />
      ) : events === null ? (
        <Spinner color={Colors.textSecondary} size="large" />
      ) : events.length === 0 ? (
        <OPText tone="secondary">{t('app.connections.historyEmpty')}</OPText>
      ) : (
        events.map((entry) => (
          <div key={entry.id} className={styles.event} data-testid="history-event">
            <OPText variant="bodyStrong">{t('app.connections.historyEvent', { theirs: entry.theirs, yours: entry.yours })}</OPText>
            <OPText variant="caption" tone="secondary">
              {formatDate(entry.at, locale, 'mediumDateTime')}
            </OPText>
          </div>
        ))
      )}
    </KeyboardScreen>
  );
}
