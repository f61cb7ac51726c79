import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { storedErrorText } from '../../api/errorText.ts';
import { CircleCard } from '../../circles/CircleCard.tsx';
import { CombinedGroupCard } from '../../circles/CombinedGroupCard.tsx';
import { LocationJoinCard } from '../../circles/LocationJoinCard.tsx';
import { shelveCircles } from '../../circles/shelves.ts';
import styles from '../../circles/Circles.module.css';
import { useTranslation } from '../../i18n/index.ts';
import { shelfKey } from '../../circles/circleModel.ts';
import { useCircles } from '../../circles/circles.tsx';
import { useIdentity } from '../../state/identity.tsx';
import { FailureText, HelpButton, KeyboardScreen, OPButton, OPText, OfflineBanner, OfflineNotice, useShownGroups } from '../../ui/index.ts';
import { PAGE_SIZE } from '../../state/playerList.ts';

/** The member's circles on shelves, the places they seem to be at and the combined groups. */
export default function CirclesTabScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { offline } = useIdentity();
  const circles = useCircles();
  const { ready, items, refreshing, loadingMore, hasMore, error, combinedError, suggestedError, canWrite, suggested, combined, absorbedIds, refresh, loadMore } =
    circles;
  // One line for the tab: the circles' own failure first, else that of the groups or the
  // suggestions shown from an earlier answer.
  const failure = error ?? combinedError ?? suggestedError;

  // Coming to the tab looks again, quietly; leaving before the timer fires asks nothing.
  useEffect(() => {
    const timer = setTimeout(() => void refresh({ silent: true }).catch(() => undefined), 0);
    return () => clearTimeout(timer);
  }, [refresh]);

  const allShelves = shelveCircles(items, absorbedIds, combined);
  // The list holds whatever the backend sent, which may be any number of circles: a page of
  // them is drawn at a time.
  const cards = useShownGroups(allShelves, (shelf) => shelf.entries, (shelf, entries) => ({ ...shelf, entries }), PAGE_SIZE);
  const shelves = cards.groups;
  const busyRefreshing = refreshing && ready;

  return (
    <KeyboardScreen edges={['top', 'left', 'right']} contentClassName={styles.tabContent}>
      <div className={styles.screen}>
        <OfflineBanner visible={offline} />
        <OfflineNotice />
        <div className={styles.header}>
          <OPText variant="title" role="heading" aria-level={1} className={styles.tabTitle}>
            {t('app.circles.title')}
          </OPText>
          <OPButton variant="ghost" compact label={t('app.circles.refresh')} loading={busyRefreshing} onPress={() => void refresh()} />
          <HelpButton topic="circles" />
        </div>

        <FailureText text={failure === null ? null : storedErrorText(failure, t)} tone="hero" />

        {suggested.length > 0 ? (
          <section className={styles.section}>
            <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={2}>
              {t('app.circles.seemHere')}
            </OPText>
            {suggested.map((suggestion) => (
              <LocationJoinCard key={suggestion.circle.id} suggestion={suggestion} />
            ))}
          </section>
        ) : null}

        {ready && allShelves.length === 0 && !refreshing ? (
          <OPText tone="secondary">{t('app.circles.empty')}</OPText>
        ) : null}

        {shelves.map(({ shelf, entries }) => {
          const now = shelf === 'now';
          return (
            <section key={shelf} className={styles.section} data-shelf={shelf}>
              <OPText variant="eyebrow" tone={now ? 'accent' : 'secondary'} role="heading" aria-level={2}>
                {t(shelfKey(shelf))}
              </OPText>
              {entries.map((entry) =>
                entry.kind === 'circle' ? (
                  <CircleCard key={`c:${entry.circle.id}`} circle={entry.circle} highlighted={now} />
                ) : (
                  <CombinedGroupCard key={`g:${entry.group.key}`} group={entry.group} myCircles={items} highlighted={now} />
                ),
              )}
            </section>
          );
        })}

        {hasMore || cards.hidden > 0 ? (
          <OPButton
            variant="ghost"
            label={t('app.circles.showMore')}
            loading={loadingMore}
            onPress={() => (cards.hidden > 0 ? cards.more() : void loadMore().then(cards.more, () => undefined))}
          />
        ) : null}
        <OPButton variant="secondary" label={t('app.circles.newCircle')} disabled={!canWrite} onPress={() => void navigate('/circle/create')} />
      </div>
    </KeyboardScreen>
  );
}
