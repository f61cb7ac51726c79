import { useState } from 'react';
import type { TermKind, TermSummary } from '../api/terms.ts';
import { useTranslation } from '../i18n/index.ts';
import { Colors, OPField, OPLink, OPText, Spinner } from '../ui/index.ts';
import { englishAside, hasExactMatch } from './termRules.ts';
import { TermAside, TermName } from './TermName.tsx';
import { useTermSearch } from './useTermSearch.ts';
import styles from './Terms.module.css';

export interface TermPickerProps {
  kind: TermKind;
  placeholder: string;
  exclude: ReadonlySet<string>;
  busy: boolean;
  error: string | null;
  onPick: (term: TermSummary) => void;
  /** Creating is offered only with this; called with the trimmed name. */
  onCreate?: (name: string) => void;
  onCancel: () => void;
  /** Cancel is held back while any edit of the sheet runs. */
  cancelDisabled?: boolean;
}

/** Picks a term of the vocabulary by searching as the member types, or creates one. */
export function TermPicker({ kind, placeholder, exclude, busy, error, onPick, onCreate, onCancel, cancelDisabled = busy }: TermPickerProps) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const search = useTermSearch(kind, text);
  const shown = search.results.filter((term) => !exclude.has(term.id));

  const create = async () => {
    if (!onCreate || !search.active) return;
    // Decided on the answer for the text as typed now, not on an older one still shown.
    const results = await search.settle();
    if (results !== null && hasExactMatch(results, text)) return;
    onCreate(text.trim());
  };

  return (
    <div className={styles.stack}>
      <OPField
        value={text}
        onChangeText={setText}
        placeholder={placeholder}
        aria-label={placeholder}
        autoCapitalize="none"
        autoCorrect="off"
        spellCheck={false}
        enterKeyHint="search"
        readOnly={busy}
        inline
      />
      {search.active ? (
        <div className={styles.tight}>
          {search.searching ? <Spinner color={Colors.textSecondary} size="small" /> : null}
          {shown.map((term) => (
            <button key={term.id} type="button" className={styles.row} disabled={busy} onClick={() => onPick(term)}>
              <span className={styles.rowMain}>
                <TermName name={term.name} count={term.memberCount} />
                <TermAside parts={[englishAside(term)]} />
              </span>
            </button>
          ))}
          {!search.searching && search.answered && search.results.length === 0 ? (
            <OPText variant="body" tone="secondary">
              {t('app.orvantance.terms.nothingFits')}
            </OPText>
          ) : null}
          {onCreate && !search.exact ? (
            <button type="button" className={styles.row} disabled={busy} onClick={() => void create()}>
              <OPText variant="bodyStrong" tone="hero">
                {t('app.orvantance.terms.create', { name: text.trim() })}
              </OPText>
            </button>
          ) : null}
        </div>
      ) : null}
      {busy ? <Spinner color={Colors.textSecondary} size="small" /> : null}
      {error ? (
        <OPText variant="caption" tone="accent">
          {error}
        </OPText>
      ) : null}
      <OPLink label={t('app.identity.cancel')} onPress={onCancel} disabled={cancelDisabled} />
    </div>
  );
}
