import type { CircleIdentity } from '../api/circles.ts';
import { dotted, useTranslation } from '../i18n/index.ts';
import { IdentityAvatar, KeyboardSheet, MemberText, OPButton, OPText } from '../ui/index.ts';
import styles from './Circles.module.css';

export interface CircleListRow {
  id: string;
  name: string;
  imageUrl?: string | null;
  caption?: string;
  own?: boolean;
  myIdentity?: CircleIdentity | null;
}

export interface CircleListSheetProps {
  visible: boolean;
  title: string;
  circles: readonly CircleListRow[];
  onPick(row: CircleListRow): void;
  onClose(): void;
}

/** "yours" before an own row's caption. */
export function rowCaption(row: CircleListRow, yours: string): string {
  return dotted([row.own ? yours : '', row.caption]);
}

/** A sheet of circles to pick one from. */
export function CircleListSheet({ visible, title, circles, onPick, onClose }: CircleListSheetProps) {
  const { t } = useTranslation();
  if (!visible) return null;
  return (
    <KeyboardSheet visible onRequestClose={onClose} sheetClassName={styles.listSheet}>
      <OPText variant="heading" role="heading" aria-level={2}>
        {title}
      </OPText>
      <div className={`${styles.list} ${styles.scrolling}`}>
        {circles.map((row) => {
          const caption = rowCaption(row, t('app.circles.sheet.yours'));
          return (
            <button key={row.id} type="button" className={`${styles.card} ${row.own ? styles.own : ''}`} onClick={() => onPick(row)}>
              <IdentityAvatar size={40} name={row.name} imageUrl={row.imageUrl ?? null} seed={row.id} />
              <span className={styles.cardText}>
                <OPText variant="bodyStrong" numberOfLines={1}>
                  <MemberText text={row.name} />
                </OPText>
                {caption !== '' ? (
                  <OPText variant="caption" tone="secondary" numberOfLines={1}>
                    {caption}
                  </OPText>
                ) : null}
              </span>
              {row.myIdentity ? (
                <IdentityAvatar size={28} name={row.myIdentity.nickname} imageUrl={row.myIdentity.imageUrl ?? null} seed={row.myIdentity.id} />
              ) : null}
            </button>
          );
        })}
      </div>
      <OPButton variant="ghost" label={t('app.circles.sheet.cancel')} onPress={onClose} />
    </KeyboardSheet>
  );
}
