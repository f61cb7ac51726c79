import { useEffect, useState } from 'react';
import { errorText } from '../api/errorText.ts';
import { fetchSeparationStats } from '../api/orvantance.ts';
import type { OrvantanceScope, SeparationStats } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { OPText } from '../ui/index.ts';
import { isCompleteScope, scopeKey } from './scope.ts';
import { SettingsPending } from './SettingsPending.tsx';
import styles from './Separation.module.css';

interface Shown {
  view: string;
  stats: SeparationStats | null;
  error: string | null;
}

/** The boxes of the screen: one and two steps always, three and four when the backend counts them. */
export function separationBoxes(stats: SeparationStats): Array<{ key: 'first' | 'second' | 'third' | 'fourth'; count: number }> {
  const boxes: Array<{ key: 'first' | 'second' | 'third' | 'fourth'; count: number }> = [
    { key: 'first', count: stats.first },
    { key: 'second', count: stats.second },
  ];
  if (stats.third !== null || stats.fourth !== null) {
    boxes.push({ key: 'third', count: stats.third ?? 0 }, { key: 'fourth', count: stats.fourth ?? 0 });
  }
  return boxes;
}

/** How many members are one to four steps away in a scope; loaded afresh every time, never cached. */
export function SeparationStatsView({ scope }: { scope: OrvantanceScope }) {
  const { t } = useTranslation();
  const { token } = useSocialSession();
  const view = `${token ?? ''}\u0000${scopeKey(scope) ?? ''}`;
  const guard = useAnswerGuard(view);
  const [shown, setShown] = useState<Shown>({ view, stats: null, error: null });

  useEffect(() => {
    if (!token || !isCompleteScope(scope)) return;
    const timer = setTimeout(() => {
      const ticket = guard.take();
      fetchSeparationStats({ token, scope }).then(
        (stats) => {
          if (ticket.apply()) setShown({ view, stats, error: null });
        },
        (error: unknown) => {
          if (ticket.live) setShown({ view, stats: null, error: errorText(error) });
        },
      );
    }, 0);
    return () => clearTimeout(timer);
    // The view names the token and the scope.
  }, [view, guard]);

  // What was shown for another session or scope is cleared at once.
  const { stats, error } = shown.view === view ? shown : { stats: null, error: null };
  if (stats === null) return <SettingsPending loadError={error} sessionMissing={!token} />;
  return (
    <div className={styles.stats}>
      <div className={styles.boxes}>
        {separationBoxes(stats).map((box) => (
          <div key={box.key} className={styles.box} data-box={box.key}>
            <OPText variant="display">{String(box.count)}</OPText>
            <OPText variant="caption" tone="secondary">
              {t(`app.orvantance.separation.${box.key}`)}
            </OPText>
          </div>
        ))}
      </div>
      {stats.inCircleFirst !== null && stats.inCircleSecond !== null ? (
        <OPText variant="body">{t('app.orvantance.separation.inCircle', { first: stats.inCircleFirst, second: stats.inCircleSecond })}</OPText>
      ) : null}
      <OPText variant="caption" tone="secondary">
        {t('app.orvantance.separation.counted')}
      </OPText>
      {stats.on ? null : (
        <OPText variant="body" tone="accent">
          {t('app.orvantance.separation.off')}
        </OPText>
      )}
    </div>
  );
}
