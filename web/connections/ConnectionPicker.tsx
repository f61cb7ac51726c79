import { useState } from 'react';
import type { Connection } from '../api/connections.ts';
import { storedErrorText } from '../api/errorText.ts';
import { useTranslation } from '../i18n/index.ts';
import { avatarSeed, Colors, FailureText, IdentityAvatar, KeyboardSheet, MemberText, OPButton, OPField, OPText, Spinner } from '../ui/index.ts';
import { useConnections } from './connections.tsx';
import { displayName } from './connectionTexts.ts';
import styles from './Connections.module.css';

export interface ConnectionPickerProps {
  visible: boolean;
  title: string;
  excludePlayerIds: ReadonlySet<string>;
  busyPlayerId: string | null;
  onPick(connection: Connection): void;
  onClose(): void;
}

/** Accepted connections with a known other side; a non-blank search keeps nickname matches. */
export function pickCandidates(items: readonly Connection[], search: string): { all: Connection[]; shown: Connection[] } {
  const all = items.filter((c) => c.status === 'Accepted' && c.other);
  const needle = search.trim().toLowerCase();
  const shown = needle === '' ? all : all.filter((c) => (c.other?.nickname ?? '').toLowerCase().includes(needle));
  return { all, shown };
}

export function ConnectionPicker({ visible, title, excludePlayerIds, busyPlayerId, onPick, onClose }: ConnectionPickerProps) {
  const { t } = useTranslation();
  const { items, hasMore, loadingMore, loadMore, error } = useConnections();
  const [search, setSearch] = useState('');
  if (!visible) return null;

  const { all, shown } = pickCandidates(items, search);
  let empty: string | null = null;
  if (all.length === 0) empty = t('app.circles.pickNobody');
  else if (shown.length === 0) empty = t('app.circles.pickNoMatch');

  return (
    <KeyboardSheet visible onRequestClose={onClose} sheetClassName={styles.pickSheet}>
      <OPText variant="heading">{title}</OPText>
      <OPField
        value={search}
        onChangeText={setSearch}
        placeholder={t('app.circles.pickSearch')}
        autoCapitalize="none"
        autoCorrect="off"
        spellCheck={false}
        autoFocus
        inline
      />
      <div className={styles.pickList}>
        {empty !== null ? (
          <OPText variant="caption" tone="secondary">
            {empty}
          </OPText>
        ) : (
          shown.map((connection) => {
            const excluded = excludePlayerIds.has(connection.otherPlayerId);
            const busy = busyPlayerId !== null && connection.otherPlayerId === busyPlayerId;
            const name = displayName(connection, t);
            return (
              <button
                key={connection.id}
                type="button"
                disabled={excluded || busyPlayerId !== null}
                onClick={() => onPick(connection)}
                className={excluded ? `${styles.pick} ${styles.pickExcluded}` : styles.pick}
              >
                <IdentityAvatar
                  size={36}
                  name={name}
                  imageUrl={connection.other?.imageUrl ?? null}
                  seed={avatarSeed(connection.other?.id, connection.id)}
                />
                <span className={styles.pickText}>
                  <OPText numberOfLines={1}>
                    <MemberText text={name} />
                  </OPText>
                  {excluded ? (
                    <OPText variant="caption" tone="secondary">
                      {t('app.circles.pickAlreadyIn')}
                    </OPText>
                  ) : null}
                </span>
                {busy ? <Spinner color={Colors.accent} /> : null}
              </button>
            );
          })
        )}
      </div>
      {/* The people listed are those of the last answer: a further page or a refresh that failed says so. */}
      <FailureText text={error === null ? null : storedErrorText(error, t)} />
      {hasMore ? (
        <OPButton variant="ghost" label={t('app.circles.pickMore')} loading={loadingMore} onPress={() => void loadMore().catch(() => undefined)} />
      ) : null}
      <OPButton variant="ghost" label={t('app.identity.close')} onPress={onClose} />
    </KeyboardSheet>
  );
}
