import type { ReadingItem } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { OPText } from '../ui/index.ts';
import { formatReadingDate, readingPair } from './readingText.ts';
import styles from './Reading.module.css';

export interface ReadingItemViewProps {
  engineKey: string;
  item: Pick<ReadingItem, 'kind' | 'args'> & { date?: string | null };
  /** In a layer of dates to come, a dated item shows its day first. */
  dated?: boolean;
}

/** One item of a reading (or of a revealed match): its day, its technical line and its plain text. */
export function ReadingItemView({ engineKey, item, dated = false }: ReadingItemViewProps) {
  const { t, locale } = useTranslation();
  const { jargon, plain } = readingPair(engineKey, item, t, locale);
  const date = dated && item.date ? formatReadingDate(item.date, locale) : null;
  return (
    <div className={styles.item}>
      {date !== null ? (
        <OPText variant="caption" tone="accent">
          {date}
        </OPText>
      ) : null}
      {jargon !== null ? <OPText variant="bodyStrong">{jargon}</OPText> : null}
      <OPText variant="body" tone="secondary">
        {plain}
      </OPText>
    </div>
  );
}
