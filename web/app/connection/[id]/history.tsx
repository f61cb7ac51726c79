import type { CSSProperties } from 'react';
import { useParams } from 'react-router';
import { formatDate } from '../../../api/time.ts';
import { historyEvents } from '../../../connections/connectionTexts.ts';
import { useConnectionDetail } from '../../../connections/useConnectionDetail.ts';
import { useTranslation } from '../../../i18n/index.ts';
import { useAuth } from '../../../state/auth.tsx';
import { useIdentity } from '../../../state/identity.tsx';
import { Colors, colorVar, KeyboardScreen, OPText, Radius, ScreenHeader, Spacing, Spinner } from '../../../ui/index.ts';

const content: CSSProperties = { padding: `${Spacing.five}px 0 ${Spacing.six}px`, gap: Spacing.three };
const event: CSSProperties = { display: 'flex', flexDirection: 'column', gap: Spacing.half, padding: Spacing.two, borderRadius: Radius.md, backgroundColor: colorVar('fillSubtle') };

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
    <KeyboardScreen contentContainerStyle={content}>
      <ScreenHeader title={t('app.connections.identityHistory')} fallbackHref="/connections" />
      <OPText tone="secondary">{t('app.connections.historyIntro')}</OPText>
      {loadError ? (
        <OPText tone="accent" role="alert">
          {loadError}
        </OPText>
      ) : events === null ? (
        <Spinner color={Colors.textSecondary} size="large" />
      ) : events.length === 0 ? (
        <OPText tone="secondary">{t('app.connections.historyEmpty')}</OPText>
      ) : (
        events.map((entry) => (
          <div key={entry.id} style={event} data-testid="history-event">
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
