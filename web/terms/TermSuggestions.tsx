import type { ReactNode } from 'react';
import type { TermSummary } from '../api/terms.ts';
import { useTranslation } from '../i18n/index.ts';
import { Colors, FailureText, OPText, Spinner } from '../ui/index.ts';
import { LongPressButton } from './LongPressButton.tsx';
import { englishAside, termTitle } from './termRules.ts';
import { TermAside, TermName } from './TermName.tsx';
import type { TermSearch } from './useTermSearch.ts';
import styles from './Terms.module.css';

export interface TermSuggestionsProps {
  search: TermSearch;
  /** The text as typed; the create row names it trimmed. */
  text: string;
  /** Terms not offered (already listed, or the term itself). */
  exclude: ReadonlySet<string>;
  disabled: boolean;
  onPick: (term: TermSummary) => void;
  /** A held press, where the caller offers one. */
  onHold?: (term: TermSummary) => void;
  /** What stands at a result's row besides its name: its activity indicator, say. */
  rowExtra?: (term: TermSummary) => { trailing?: ReactNode; below?: ReactNode };
  /** Creating is offered only with this. */
  create?: { onCreate: () => void; busy: boolean; error: string | null };
}

/** The results of the vocabulary search below its field: pick one, or create the typed term. */
export function TermSuggestions({ search, text, exclude, disabled, onPick, onHold, rowExtra, create }: TermSuggestionsProps) {
  const { t } = useTranslation();
  if (!search.active) return null;
  return (
    <div className={styles.tight} data-testid="term-suggestions">
      {search.searching ? <Spinner color={Colors.textSecondary} size="small" /> : null}
      {search.results
        .filter((term) => !exclude.has(term.id))
        .map((term) => {
          const extra = rowExtra?.(term) ?? {};
          return (
            <div key={term.id} className={styles.tight}>
              <LongPressButton className={styles.row} disabled={disabled} onPress={() => onPick(term)} onLongPress={onHold ? () => onHold(term) : undefined}>
                <span className={styles.rowMain}>
                  <TermName name={termTitle(term)} count={term.memberCount} />
                  <TermAside parts={[englishAside(term)]} />
                </span>
                {extra.trailing}
              </LongPressButton>
              {extra.below}
            </div>
          );
        })}
      {!search.searching && search.answered && search.results.length === 0 ? (
        <OPText variant="body" tone="secondary">
          {t('app.orvantance.terms.nothingFits')}
        </OPText>
      ) : null}
      {create && !search.exact ? (
        <button type="button" className={styles.row} disabled={disabled} onClick={create.onCreate}>
          <OPText variant="bodyStrong" tone="hero" className={styles.rowMain}>
            {t('app.orvantance.terms.create', { name: text.trim() })}
          </OPText>
          {create.busy ? <Spinner color={Colors.textSecondary} size="small" /> : null}
        </button>
      ) : null}
      {create ? <FailureText text={create.error} /> : null}
    </div>
  );
}
