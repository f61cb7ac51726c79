import { useNavigate } from 'react-router';
import type { EngineReading } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { FailureText, OPLink, OPText } from '../ui/index.ts';
import { shapeReading, type ShapedLayer } from './readingShape.ts';
import { ReadingItemView } from './ReadingItemView.tsx';
import styles from './Reading.module.css';

export interface ReadingViewProps {
  engineKey: string;
  reading: EngineReading | null;
  loading: boolean;
  error: string | null;
  notFound: boolean;
  onRetry: () => void;
}

/** An engine's reading, layer by layer, or what stands in for it while there is none. */
export function ReadingView({ engineKey, reading, loading, error, notFound, onRetry }: ReadingViewProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();

  if (error !== null) {
    return (
      <div className={styles.state}>
        <FailureText text={error} variant="body" retry={{ label: t('app.orvantance.reading.retry'), onPress: onRetry, as: 'link' }} />
      </div>
    );
  }
  if (notFound) return null;
  if (reading === null) return loading ? <ReadingPlaceholder /> : null;
  if (reading.state === 'resolving') {
    return (
      <OPText variant="body" tone="secondary">
        {t('app.orvantance.reading.resolving')}
      </OPText>
    );
  }
  if (reading.state === 'unavailable') {
    return (
      <div className={styles.state}>
        <OPText variant="body" tone="secondary">
          {t('app.orvantance.reading.unavailable')}
        </OPText>
        <OPLink label={t('app.orvantance.birthChartLink')} onPress={() => void navigate('/account')} variant="body" />
      </div>
    );
  }
  const layers = shapeReading(reading);
  if (layers.length === 0) {
    return (
      <OPText variant="body" tone="secondary">
        {t('app.orvantance.reading.empty')}
      </OPText>
    );
  }
  return (
    <div className={styles.reading}>
      {layers.map((layer) => (
        <LayerView key={layer.kind} engineKey={engineKey} layer={layer} />
      ))}
    </div>
  );
}

function LayerView({ engineKey, layer }: { engineKey: string; layer: ShapedLayer }) {
  const { t } = useTranslation();
  const dated = layer.kind === 'dates';
  return (
    <section className={styles.layer} aria-label={t(`app.orvantance.reading.${layer.kind}`)}>
      <OPText variant="heading" role="heading" aria-level={2}>
        {t(`app.orvantance.reading.${layer.kind}`)}
      </OPText>
      {layer.focuses.map((group) => (
        <div key={group.focus ?? ''} className={styles.group}>
          {group.focus !== null ? (
            <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={3}>
              {t(`app.orvantance.reading.focus.${group.focus}`)}
            </OPText>
          ) : null}
          {group.items.map((item, i) => (
            <ReadingItemView key={i} engineKey={engineKey} item={item} dated={dated} />
          ))}
        </div>
      ))}
      {layer.general.length > 0 ? (
        <div className={styles.group}>
          <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={3}>
            {t(`app.orvantance.reading.sky.${layer.kind}`)}
          </OPText>
          {layer.general.map((item, i) => (
            <ReadingItemView key={i} engineKey={engineKey} item={item} dated={dated} />
          ))}
        </div>
      ) : null}
    </section>
  );
}

/** Four grey bars in the shape of a heading and three lines, while the first answer is awaited. */
function ReadingPlaceholder() {
  return (
    <div className={styles.placeholder} aria-hidden="true" data-testid="reading-placeholder">
      <div className={`${styles.bar} ${styles.heading}`} />
      <div className={`${styles.bar} ${styles.lineLong}`} />
      <div className={`${styles.bar} ${styles.lineFull}`} />
      <div className={`${styles.bar} ${styles.lineShort}`} />
    </div>
  );
}
