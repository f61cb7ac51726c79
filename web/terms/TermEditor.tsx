import { useState, type KeyboardEvent } from 'react';
import { createTerm } from '../api/terms.ts';
import type { OrvantanceScope, ScopeTerm, ScopeTerms, TermKind } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { notSignedInError } from '../state/playerList.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { CloseIcon, Colors, FailureText, OPField, OPText, Spinner } from '../ui/index.ts';
import {
  addEntry,
  directionEntry,
  directionOf,
  DIRECTIONS,
  englishAside,
  listedAbove,
  listedBelow,
  removeEntries,
  termTitle,
  weightEntry,
  weightOf,
  WEIGHTS,
} from './termRules.ts';
import { TermSuggestions } from './TermSuggestions.tsx';
import { TermAside, TermName } from './TermName.tsx';
import { TermSheet } from './TermSheet.tsx';
import { useScopeTermList, type ScopeTermList } from './useScopeTermList.ts';
import { useTermSearch } from './useTermSearch.ts';
import { SettingsPending } from '../orvantance/SettingsPending.tsx';
import styles from './Terms.module.css';

export interface TermEditorProps {
  scope: OrvantanceScope;
  kind: TermKind;
  /** Called with every saved answer. */
  onChanged?: (answer: ScopeTerms) => void;
}

const CREATE_KEY = 'create';

/** A scope's skills or interests: search the vocabulary, create, add, change and remove entries. */
export function TermEditor({ scope, kind, onChanged }: TermEditorProps) {
  const { t, locale } = useTranslation();
  const { token } = useSocialSession();
  const terms = useScopeTermList(scope, kind, onChanged);
  const [text, setText] = useState('');
  const search = useTermSearch(kind, text);
  const [open, setOpen] = useState<string | null>(null);
  const [asking, setAsking] = useState<string | null>(null);
  const list = terms.list ?? [];
  const listed = new Set(list.map((e) => e.termId));
  const anyBusy = terms.isBusy();

  /** Adds a term; rejects with the failure so that the term sheet can show it at its add control. */
  const add = async (termId: string): Promise<void> => {
    const result = await terms.save(termId, [addEntry(kind, termId)]);
    if (result.ok) setText('');
    else if (result.error !== undefined) throw result.error;
  };

  const create = async () => {
    if (!search.active) return;
    const typed = text.trim();
    const created = await terms.run(CREATE_KEY, async () => {
      if (!(await search.nothingMatches())) return null;
      if (!token) throw notSignedInError();
      return createTerm({ token, kind, name: typed, locale });
    });
    if (!created.ok || !created.value) return;
    // The term now exists: the text's results must say so, so that a failed add shows at its
    // suggestion and a second press adds it instead of creating it again.
    search.refresh();
    await add(created.value.id).catch(() => undefined);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Enter') return;
    event.preventDefault();
    if (search.active && !search.exact && !anyBusy) void create();
  };

  return (
    <div className={styles.stack} data-testid="term-editor">
      <OPField
        value={text}
        onChangeText={setText}
        placeholder={t(kind === 'Skill' ? 'app.orvantance.terms.searchSkill' : 'app.orvantance.terms.searchInterest')}
        aria-label={t(kind === 'Skill' ? 'app.orvantance.terms.searchSkill' : 'app.orvantance.terms.searchInterest')}
        autoCapitalize="none"
        autoCorrect="off"
        spellCheck={false}
        enterKeyHint="search"
        onKeyDown={onKeyDown}
        inline
      />
      <TermSuggestions
        search={search}
        text={text}
        exclude={listed}
        disabled={anyBusy}
        onPick={(term) => void add(term.id).catch(() => undefined)}
        onHold={(term) => setOpen(term.id)}
        rowExtra={(term) => ({
          trailing: terms.isBusy(term.id) ? <Spinner color={Colors.textSecondary} size="small" /> : null,
          below: <FailureText text={terms.errorOf(term.id)} />,
        })}
        create={{ onCreate: () => void create(), busy: terms.isBusy(CREATE_KEY), error: terms.errorOf(CREATE_KEY) }}
      />

      {terms.list === null ? (
        <SettingsPending loadError={terms.loadError} sessionMissing={!token} />
      ) : (
        <div className={styles.stack} data-testid="term-list">
          {list.map((entry) => (
            <EntryCard
              key={entry.termId}
              entry={entry}
              list={list}
              kind={kind}
              terms={terms}
              asking={asking === entry.termId}
              onAsk={(on) => setAsking(on ? entry.termId : null)}
              onOpen={() => setOpen(entry.termId)}
            />
          ))}
        </div>
      )}
      <TermSheet termId={open} listed={listed} onAdd={add} onClose={() => setOpen(null)} />
    </div>
  );
}

interface EntryCardProps {
  entry: ScopeTerm;
  list: readonly ScopeTerm[];
  kind: TermKind;
  terms: ScopeTermList;
  asking: boolean;
  onAsk: (on: boolean) => void;
  onOpen: () => void;
}

function EntryCard({ entry, list, kind, terms, asking, onAsk, onOpen }: EntryCardProps) {
  const { t } = useTranslation();
  const key = entry.termId;
  const busy = terms.isBusy(key);
  // The list saves one change at a time: while any runs, a press here would do nothing.
  const waiting = terms.isBusy();
  const above = listedAbove(entry, list);
  const aboveNames = above.map(termTitle).filter((name) => name !== '').join(', ');
  const below = listedBelow(entry, list);
  const remove = (withBelow: boolean) => {
    onAsk(false);
    void terms.save(key, removeEntries(entry, list, withBelow));
  };

  return (
    <div className={entry.inherited ? `${styles.card} ${styles.inherited}` : styles.card} data-term={entry.termId}>
      <div className={styles.line}>
        <button type="button" className={styles.cardHead} onClick={onOpen}>
          <TermName name={termTitle(entry)} count={entry.sharedCount} note={entry.inherited ? t('app.orvantance.terms.inherited') : null} />
          <TermAside
            parts={[englishAside(entry), aboveNames !== '' ? t('app.orvantance.terms.under', { names: aboveNames }) : null]}
          />
        </button>
        {busy ? (
          <Spinner color={Colors.textSecondary} size="small" />
        ) : (
          <button
            type="button"
            className={styles.remove}
            aria-label={t('app.orvantance.terms.remove')}
            disabled={waiting}
            onClick={() => (below.length === 0 ? remove(false) : onAsk(true))}
          >
            <CloseIcon size={18} />
          </button>
        )}
      </div>
      {kind === 'Skill' ? (
        <div className={styles.segments} role="radiogroup" aria-label={entry.name}>
          {DIRECTIONS.map((direction) => {
            const on = directionOf(entry) === direction;
            return (
              <button
                key={direction}
                type="button"
                role="radio"
                aria-checked={on}
                className={on ? `${styles.segment} ${styles.segmentOn}` : styles.segment}
                disabled={waiting}
                onClick={() => {
                  // A direction the list does not hold (one it read as Both) can still be set.
                  if (entry.direction !== direction) void terms.save(key, [directionEntry(key, direction)]);
                }}
              >
                <OPText variant="caption" tone={on ? 'primary' : 'secondary'}>
                  {t(`app.orvantance.terms.${direction}`)}
                </OPText>
              </button>
            );
          })}
        </div>
      ) : (
        <div className={styles.dots} role="group" aria-label={t('app.orvantance.terms.weight')}>
          {WEIGHTS.map((weight) => (
            <button
              key={weight}
              type="button"
              aria-label={`${t('app.orvantance.terms.weight')} ${weight}`}
              aria-pressed={weight <= weightOf(entry)}
              className={weight <= weightOf(entry) ? `${styles.dot} ${styles.dotOn}` : styles.dot}
              disabled={waiting}
              onClick={() => void terms.save(key, [weightEntry(key, weight)])}
            />
          ))}
        </div>
      )}
      {asking ? (
        <div className={styles.tight} role="group" aria-label={t('app.orvantance.terms.removeBelow', { name: termTitle(entry) })}>
          <OPText variant="body">{t('app.orvantance.terms.removeBelow', { name: termTitle(entry) })}</OPText>
          <div className={styles.segments}>
            <button type="button" className={styles.segment} disabled={waiting} onClick={() => remove(false)}>
              <OPText variant="caption">{t('app.orvantance.terms.removeOnly')}</OPText>
            </button>
            <button type="button" className={styles.segment} disabled={waiting} onClick={() => remove(true)}>
              <OPText variant="caption" tone="accent">
                {t('app.orvantance.terms.removeAll')}
              </OPText>
            </button>
            <button type="button" className={styles.segment} onClick={() => onAsk(false)}>
              <OPText variant="caption">{t('app.identity.cancel')}</OPText>
            </button>
          </div>
        </div>
      ) : null}
      <FailureText text={terms.errorOf(key)} />
    </div>
  );
}
