import type { CSSProperties } from 'react';
import { useTranslation } from '../i18n/index.ts';
import { Colors, MemberText, OPButton, OPText, Radius, Spacing } from '../ui/index.ts';
import { CodeAvatar } from './CodeAvatar.tsx';
import { isQueued, type ScanEntry } from './queue.ts';
import { codeName, isFailedEntry, scanStatusText } from './scanTexts.ts';

export interface ScanListProps {
  entries: readonly ScanEntry[];
  onDismiss: (id: string) => void;
}

const row: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: Spacing.three,
  padding: `${Spacing.two}px ${Spacing.three}px`,
  borderRadius: Radius.md,
  border: `1px solid ${Colors.line}`,
  backgroundColor: Colors.fillSubtle,
};
const text: CSSProperties = { display: 'flex', flexDirection: 'column', flex: 1, minWidth: 0 };

/** "Your scans": every accepted code with where it stands. */
export function ScanList({ entries, onDismiss }: ScanListProps) {
  const { t } = useTranslation();
  if (entries.length === 0) return null;
  return (
    <section style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }} aria-label={t('app.barcodes.yourScans')}>
      <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={2}>
        {t('app.barcodes.yourScans')}
      </OPText>
      {entries.map((entry) => {
        const queued = isQueued(entry);
        return (
          <div key={entry.id} style={{ ...row, opacity: isFailedEntry(entry) ? 0.8 : 1 }} data-testid="scan-entry">
            <CodeAvatar thumbnailUri={entry.thumbnailUri} name={codeName(entry)} seed={entry.id} size={36} />
            <div style={text}>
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
