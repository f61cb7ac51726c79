import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { apiPath } from '../../api/paths.ts';
import { actionErrorText, storedErrorText } from '../../api/errorText.ts';
import { ConnectionRow } from '../../connections/ConnectionRow.tsx';
import { sectionsOf } from '../../connections/connectionTexts.ts';
import { useTranslation } from '../../i18n/index.ts';
import { useBarcodes } from '../../codes/barcodes.tsx';
import { useConnections } from '../../connections/connections.tsx';
import { useAuth } from '../../state/auth.tsx';
import { useIdentity } from '../../state/identity.tsx';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { FailureText, KeyboardScreen, OPButton, OPText, OfflineBanner, OfflineNotice, useShownGroups } from '../../ui/index.ts';
import { PAGE_SIZE } from '../../state/playerList.ts';
import styles from '../../connections/Connections.module.css';

export default function ConnectionsTabScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const store = useConnections();
  const { offline } = useIdentity();
  // A token that waits in a locked keyring has the notice above the screens say so.
  const { tokenUnreadable } = useAuth();
  const barcodes = useBarcodes();
  // A row's accept or decline fails with the server's words, never the code.
  const actions = useKeyedActions((error) => actionErrorText(error, t, false));
  const [lastKey, setLastKey] = useState<string | null>(null);
  const { refresh } = store;

  // Coming to the tab looks again quietly; leaving before the timer fires asks for nothing.
  useEffect(() => {
    const timer = setTimeout(() => {
      void refresh({ silent: true }).catch(() => undefined);
    }, 0);
    return () => clearTimeout(timer);
  }, [refresh]);

  const allSections = sectionsOf(store.items);
  // The list holds whatever the backend sent, which may be any number of rows: a page of them
  // is drawn at a time.
  const rows = useShownGroups(allSections, (section) => section.items, (section, items) => ({ ...section, items }), PAGE_SIZE);
  const sections = rows.groups;
  const rowError = lastKey ? actions.errorOf(lastKey) : null;
  const errorLine = rowError ?? (store.error ? storedErrorText(store.error, t) : null);

  const answer = (id: string, call: (id: string) => Promise<unknown>) => {
    if (actions.isBusy()) return;
    setLastKey(id);
    void actions.run(id, () => call(id));
  };

  return (
    <KeyboardScreen edges={['top', 'left', 'right']} contentClassName={styles.tabContent}>
      <OfflineBanner visible={offline} />
      <OfflineNotice />
      <div className={styles.column}>
        <div className={styles.tabHeader}>
          <OPText variant="title" role="heading" aria-level={1} className={styles.tabTitle}>
            {t('app.connections.title')}
          </OPText>
          <OPButton
            variant="ghost"
            compact
            label={t('app.connections.refresh')}
            loading={store.refreshing && store.ready}
            onPress={() => void refresh().catch(() => undefined)}
          />
        </div>
        <FailureText text={errorLine} testId="connections-error" tone="danger" />
      </div>

      <section className={styles.column}>
        <OPText variant="eyebrow" tone="secondary">
          {t('app.connections.codeHeading')}
        </OPText>
        <OPButton label={t('app.connections.showCode')} disabled={!store.canWrite} onPress={() => void navigate('/barcode/show')} />
        <OPButton variant="secondary" label={t('app.connections.scanCode')} onPress={() => void navigate('/barcode/scan')} />
        {!store.canWrite && store.ready && !tokenUnreadable ? (
          <OPText variant="caption" tone="secondary">
            {t('app.connections.needsSync')}
          </OPText>
        ) : null}
        {barcodes.pending > 0 ? (
          <OPText variant="caption" tone="secondary">
            {barcodes.pending === 1 ? t('app.barcodes.pendingOne') : t('app.barcodes.pendingMany', { count: barcodes.pending })}
          </OPText>
        ) : null}
      </section>

      {store.ready && allSections.length === 0 && !store.refreshing ? (
        <OPText tone="secondary">{t('app.connections.empty')}</OPText>
      ) : null}

      {sections.map((section) => (
        <section key={section.bucket} className={styles.column} data-testid={`connections-${section.bucket}`}>
          <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={2}>
            {t(`app.connections.${section.bucket}`)}
          </OPText>
          {section.items.map((connection) => (
            <ConnectionRow
              key={connection.id}
              connection={connection}
              onOpen={() => void navigate(apiPath`/connection/${connection.id}`)}
              busy={actions.isBusy(connection.id)}
              locked={actions.isBusy()}
              canAccept={store.canWrite}
              onAccept={() => answer(connection.id, store.accept)}
              onDecline={() => answer(connection.id, store.remove)}
            />
          ))}
        </section>
      ))}

      {store.hasMore || rows.hidden > 0 ? (
        <OPButton
          variant="ghost"
          label={t('app.connections.showMore')}
          loading={store.loadingMore}
          onPress={() => (rows.hidden > 0 ? rows.more() : void store.loadMore().then(rows.more, () => undefined))}
        />
      ) : null}
    </KeyboardScreen>
  );
}
