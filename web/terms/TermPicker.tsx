import { useState } from 'react';
import type { TermKind, TermSummary } from '../api/terms.ts';
import { useTranslation } from '../i18n/index.ts';
import { Colors, FailureText, OPField, OPLink, Spinner } from '../ui/index.ts';
import { TermSuggestions } from './TermSuggestions.tsx';
import { useTermSearch } from './useTermSearch.ts';
import styles from './Terms.module.css';

export interface TermPickerProps {
  kind: TermKind;
  placeholder: string;
  exclude: ReadonlySet<string>;
  busy: boolean;
  error: string | null;
  onPick: (term: TermSummary) => void;
  /** Creating is offered only with this; called with the trimmed name, settles when done. */
  onCreate?: (name: string) => Promise<unknown> | void;
  onCancel: () => void;
  /** Cancel is held back while any edit of the sheet runs. */
  cancelDisabled?: boolean;
}

/** Picks a term of the vocabulary by searching as the member types, or creates one. */
export function TermPicker({ kind, placeholder, exclude, busy, error, onPick, onCreate, onCancel, cancelDisabled = busy }: TermPickerProps) {
  const { t } = useTranslation();
  const [text, setText] = useState('');
  const search = useTermSearch(kind, text);

  const create = async () => {
    if (!onCreate || !search.active) return;
    if (!(await search.nothingMatches())) return;
    await onCreate(text.trim());
    // Whatever became of the step after it, the term may exist now: ask again before another create.
    search.refresh();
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
      <TermSuggestions
        search={search}
        text={text}
        exclude={exclude}
        disabled={busy}
        onPick={onPick}
        {...(onCreate ? { create: { onCreate: () => void create(), busy: false, error: null } } : {})}
      />
      {busy ? <Spinner color={Colors.textSecondary} size="small" /> : null}
      <FailureText text={error} />
      <OPLink label={t('app.identity.cancel')} onPress={onCancel} disabled={cancelDisabled} />
    </div>
  );
}
