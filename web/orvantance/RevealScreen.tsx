import { useNavigate, useParams } from 'react-router';
import { textMap } from '../api/answer.ts';
import type { OrvantanceMatch, RevealEntry } from '../api/orvantanceRecords.ts';
import { formatDate } from '../api/time.ts';
import { dotted, inSentence, useTranslation } from '../i18n/index.ts';
import { GroundScreen, IdentityAvatar, OPText, ScreenHeader } from '../ui/index.ts';
import { matchHref, memberSide, otherName, otherSeed, readsAsChart, revealHref, revealItemText, type Side } from './matchRules.ts';
import { ReadingItemView } from './ReadingItemView.tsx';
import { useMatch, useRevealTermNames } from './useMatch.ts';
import { contextLine, engineName, facetName, strengthWord } from './words.ts';
import { SettingsPending } from './SettingsPending.tsx';
import styles from './Matches.module.css';
import frame from './Orvantance.module.css';

/** Why two members matched, engine by engine: both see the same. */
export function RevealScreen() {
  const { t } = useTranslation();
  const id = useParams().id ?? '';
  const { match, loadError, token } = useMatch(id);
  const termNames = useRevealTermNames(match);

  let body;
  if (match === null) {
    body = <SettingsPending loadError={loadError} sessionMissing={!token} />;
  } else {
    const name = otherName(match, t);
    const side = memberSide(match);
    const entries = match.reveal ?? [];
    body = (
      <>
        <div className={styles.head}>
          <IdentityAvatar name={name} imageUrl={match.other?.imageUrl ?? null} seed={otherSeed(match)} size={72} />
          <OPText variant="caption" tone="secondary">
            {dotted([match.other?.nickname ? inSentence(match.other.nickname) : null, contextLine(match, t), strengthWord(match.strength, t)])}
          </OPText>
        </div>
        {match.revealed && entries.length > 0 ? (
          entries.map((entry, i) => <RevealCard key={`${entry.engine}-${i}`} entry={entry} side={side} termNames={termNames} />)
        ) : (
          <OPText variant="body" tone="secondary" center>
            {match.revealed ? t('app.orvantance.reveal.empty') : t('app.orvantance.screen.revealLine')}
          </OPText>
        )}
        <History match={match} />
      </>
    );
  }

  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={frame.screen}>
        <ScreenHeader title={t('app.orvantance.reveal.title')} fallbackHref="/orvantance" />
        {body}
      </div>
    </GroundScreen>
  );
}

function RevealCard({ entry, side, termNames }: { entry: RevealEntry; side: Side | null; termNames: ReadonlyMap<string, string> }) {
  const { t } = useTranslation();
  return (
    <div className={styles.card} data-engine={entry.engine}>
      <OPText variant="bodyStrong">{dotted([engineName(entry.engine, t), entry.facet ? facetName(entry.facet, t) : null])}</OPText>
      {entry.items.length === 0 ? (
        <OPText variant="body" tone="secondary">
          {t('app.orvantance.reveal.empty')}
        </OPText>
      ) : readsAsChart(entry) ? (
        entry.items.map((item, i) => <ReadingItemView key={i} engineKey={entry.engine} item={{ kind: item.kind, args: textMap(item.args) }} />)
      ) : (
        entry.items.map((item, i) => (
          <OPText key={i} variant="body">
            {revealItemText(item, side, termNames, t)}
          </OPText>
        ))
      )}
    </div>
  );
}

function History({ match }: { match: OrvantanceMatch }) {
  const { t, locale } = useTranslation();
  const navigate = useNavigate();
  const history = match.history ?? [];
  if (history.length === 0) return null;
  return (
    <div className={styles.section}>
      <OPText variant="eyebrow" tone="secondary">
        {t('app.orvantance.reveal.history')}
      </OPText>
      {history.map((entry) => {
        const href = entry.revealed ? revealHref(entry.id) : matchHref(entry.id);
        const date = formatDate(entry.computedUtc, locale, 'shortDate');
        const context = contextLine(entry, t);
        // The two joined only when both are there; either alone stands without a separator.
        const line = date !== '' && context !== '' ? t('app.orvantance.reveal.historyRow', { date, context }) : date || context;
        return (
          <button key={entry.id} type="button" className={styles.row} disabled={href === null} onClick={() => href && void navigate(href)}>
            <span className={styles.rowText}>
              {line === '' ? null : <OPText variant="body">{line}</OPText>}
              <OPText variant="caption" tone="secondary">
                {strengthWord(entry.strength, t)}
              </OPText>
            </span>
          </button>
        );
      })}
    </div>
  );
}
