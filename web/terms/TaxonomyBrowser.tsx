import { useEffect, useState } from 'react';
import { errorText } from '../api/errorText.ts';
import { fetchScopeTerms, saveScopeTerms } from '../api/orvantance.ts';
import type { OrvantanceScope } from '../api/orvantanceRecords.ts';
import { fetchTermRoots, optimizeTerms, type OptimisationResult, type TermKind, type TermSummary } from '../api/terms.ts';
import { useTranslation } from '../i18n/index.ts';
import { scopeKey } from '../orvantance/scope.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useKeyedActions } from '../state/keyedActions.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { OPButton, OPText } from '../ui/index.ts';
import { addEntry, englishAside, optimisationCaption, termTitle } from './termRules.ts';
import { TermAside, TermName } from './TermName.tsx';
import { TermSheet } from './TermSheet.tsx';
import { SettingsPending } from '../orvantance/SettingsPending.tsx';
import styles from './Terms.module.css';
import { FailureText } from '../ui/FailureText.tsx';

export interface TaxonomyBrowserProps {
  scope: OrvantanceScope;
  kind: TermKind;
}

const listedIds = (entries: ReadonlyArray<{ termId: string }>): ReadonlySet<string> => new Set(entries.map((e) => e.termId));

const OPTIMISE = 'optimise';

/** The whole vocabulary of a kind from its top terms, with the optimisation of its groupings. */
export function TaxonomyBrowser({ scope, kind }: TaxonomyBrowserProps) {
  const { t, locale } = useTranslation();
  const { token } = useSocialSession();
  const rootsGuard = useAnswerGuard(token, scopeKey(scope), kind, locale);
  const listGuard = useAnswerGuard(token, scopeKey(scope), kind, locale);
  const [roots, setRoots] = useState<readonly TermSummary[] | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [listed, setListed] = useState<ReadonlySet<string>>(new Set());
  const [open, setOpen] = useState<string | null>(null);
  // An optimisation, its result and its failure belong to one member's scope too.
  const actions = useKeyedActions({ errorText: (error) => errorText(error), scope: [token, scopeKey(scope), kind, locale] });
  const optimising = actions.isBusy(OPTIMISE);
  const [result, setResult] = useState<OptimisationResult | null>(null);
  const [loads, setLoads] = useState(0);

  // Which terms are listed belongs to one member's scope: another one starts from none, even
  // when its own list cannot be had.
  useEffect(() => {
    setListed(new Set());
    setResult(null);
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [token, kind, locale, scopeKey(scope)]);

  useEffect(() => {
    if (!token) return undefined;
    const rootsTicket = rootsGuard.take();
    const listTicket = listGuard.take();
    const timer = setTimeout(() => {
      fetchTermRoots({ token, kind, locale }).then(
        (answer) => {
          if (!rootsTicket.apply()) return;
          setRoots(answer);
          setLoadError(null);
        },
        (error: unknown) => {
          if (rootsTicket.applicable) setLoadError(errorText(error));
        },
      );
      // Only which terms are listed is kept; without it nothing reads "in your list".
      fetchScopeTerms({ token, scope, kind, locale }).then(
        (answer) => {
          if (listTicket.apply()) setListed(listedIds(answer.resolved));
        },
        () => undefined,
      );
    }, 0);
    return () => clearTimeout(timer);
    // The guard is reset by the same values; `loads` asks again after the sheet or an optimisation.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [token, kind, locale, scopeKey(scope), loads]);

  const optimise = async () => {
    if (!token) return;
    // An answer that comes after the scope changed is not shown, and holds nothing busy.
    const run = await actions.run(OPTIMISE, () => optimizeTerms({ token, kind }));
    if (!run.ok) return;
    setResult(run.value);
    setLoads((n) => n + 1);
  };

  const add = async (termId: string) => {
    if (!token) return;
    const ticket = listGuard.take();
    const answer = await saveScopeTerms({ token, scope, kind, locale, entries: [addEntry(kind, termId)] });
    if (ticket.apply()) setListed(listedIds(answer.resolved));
  };

  let content;
  if (roots === null) {
    content = <SettingsPending loadError={loadError} sessionMissing={!token} />;
  } else if (roots.length === 0) {
    content = (
      <OPText variant="body" tone="secondary">
        {t(kind === 'Skill' ? 'app.orvantance.terms.noSkillsYet' : 'app.orvantance.terms.noInterestsYet')}
      </OPText>
    );
  } else {
    content = roots.map((root) => (
      <button key={root.id} type="button" className={styles.row} onClick={() => setOpen(root.id)}>
        <span className={styles.rowMain}>
          <TermName name={termTitle(root)} count={root.memberCount} />
          <TermAside
            parts={[
              englishAside(root),
              root.childCount > 0 ? t('app.orvantance.terms.below', { count: root.childCount }) : null,
              listed.has(root.id) ? t('app.orvantance.terms.alreadyListed') : null,
            ]}
          />
        </span>
      </button>
    ));
  }

  return (
    <div className={styles.stack} data-testid="taxonomy-browser">
      <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={2}>
        {t('app.orvantance.terms.roots')}
      </OPText>
      {content}
      <div className={styles.tight}>
        <OPButton label={t('app.orvantance.terms.optimize')} variant="secondary" compact loading={optimising} disabled={optimising || !token} onPress={() => void optimise()} />
        <OPText variant="caption" tone="secondary">
          {optimisationCaption(result, t)}
        </OPText>
        <FailureText text={actions.errorOf(OPTIMISE)} />
      </div>
      <TermSheet
        termId={open}
        listed={listed}
        onAdd={add}
        onClose={() => {
          setOpen(null);
          setLoads((n) => n + 1);
        }}
      />
    </div>
  );
}
