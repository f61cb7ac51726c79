import { useTranslation } from '../i18n/index.ts';
import { avatarSeed, MemberText, OPButton, OPText } from '../ui/index.ts';
import { CodeAvatar } from './CodeAvatar.tsx';
import { isQueued, type ScanEntry } from './queue.ts';
import { codeName, isFailedEntry, scanStatusText } from './scanTexts.ts';
import { peekCodeIds } from './verify.ts';
import styles from './Codes.module.css';

export interface ScanListProps {
  entries: readonly ScanEntry[];
  onDismiss: (id: string) => void;
}

/** The seed of a row's picture: the circle of a circle code, else the inviting identity, as on every other screen. */
function scanSeed(entry: ScanEntry): string {
  const ids = peekCodeIds(entry.wire);
  return avatarSeed(entry.target === 'circle' ? ids.circleId : ids.identityId, entry.id);
}

/** "Your scans": every accepted code with where it stands. */
export function ScanList({ entries, onDismiss }: ScanListProps) {
  const { t } = useTranslation();
  if (entries.length === 0) return null;
  return (
    <section className={styles.section} aria-label={t('app.barcodes.yourScans')}>
      <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={2}>
        {t('app.barcodes.yourScans')}
      </OPText>
      {entries.map((entry) => {
        const queued = isQueued(entry);
        return (
          <div key={entry.id} className={styles.scan} style={{ opacity: isFailedEntry(entry) ? 0.8 : 1 }} data-testid="scan-entry">
            <CodeAvatar thumbnailUri={entry.thumbnailUri} name={codeName(entry)} seed={scanSeed(entry)} size={36} />
            <div className={styles.scanText}>
              <OPText variant="bodyStrong" numberOfLines={1}>
                <MemberText text={codeName(entry)} />
              </OPText>
              <OPText variant="caption" tone={queued ? 'hero' : 'secondary'}>
                {scanStatusText(entry, t)}
              </OPText>
            </div>
            {queued ? null : <OPButton variant="ghost" compact label={t('app.barcodes.clear')} onPress={() => onDismiss(entry.id)} />}
          </div>
        );
      })}
    </section>
  );
}
