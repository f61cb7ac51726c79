import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { errorText } from '../api/errorText.ts';
import { fetchOrvantances } from '../api/orvantance.ts';
import type { OrvantanceMatch } from '../api/orvantanceRecords.ts';
import { dotted, useTranslation } from '../i18n/index.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { createPlayerCache } from '../state/playerCache.ts';
import { appendNew } from '../state/playerList.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { FailureText, GroundScreen, IdentityAvatar, MemberText, OPButton, OPText, ScreenHeader } from '../ui/index.ts';
import { matchHref, otherName, otherSeed } from './matchRules.ts';
import { contextLine, strengthWord } from './words.ts';
import { SettingsPending } from './SettingsPending.tsx';
import styles from './Matches.module.css';
import frame from './Orvantance.module.css';

interface ListState {
  items: OrvantanceMatch[] | null;
  nextCursor: string | null;
  error: string | null;
  loading: boolean;
}

type ShownPages = Pick<ListState, 'items' | 'nextCursor'>;

// The pages the list showed last: coming back to it shows them again, "Show more" pages included.
const shownPages = createPlayerCache<ShownPages>();
const PAGES = 'open';

/** Drops the pages kept for coming back; for tests, which share one page between cases. */
export function clearOpenMatchPages(): void {
  shownPages.clear();
}

/** The member's open matches, a page at a time. */
export function OpenMatchList() {
  const { playerId } = useSocialSession();
  // Each member's list starts from what that member was shown, never from the last member's.
  return <MemberMatchList key={playerId ?? ''} playerId={playerId} />;
}

function MemberMatchList({ playerId }: { playerId: string | null }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { token } = useSocialSession();
  const guard = useAnswerGuard(token);
  const [list, setList] = useState<ListState>(() => {
    const kept = shownPages.get(playerId, PAGES);
    return kept ? { ...kept, error: null, loading: false } : { items: null, nextCursor: null, error: null, loading: false };
  });
  // A list shown again as it was left is not loaded again for the same session: only a refresh does that.
  const restoredFor = useRef(list.items !== null ? token : undefined);

  // A second press of "Show more" while its page is on the way would append that page twice.
  const pageInFlight = useRef<string | null>(null);

  useEffect(() => {
    if (list.items !== null) shownPages.set(playerId, PAGES, { items: list.items, nextCursor: list.nextCursor });
  }, [playerId, list.items, list.nextCursor]);

  const load = async (after: string | null) => {
    if (!token || (after !== null && pageInFlight.current === after)) return;
    // While the first page is loaded again, a further page of the list it replaces would be
    // added to the old rows and keep the refreshed ones out.
    if (after !== null && list.loading) return;
    if (after !== null) pageInFlight.current = after;
    const ticket = guard.take();
    if (after === null) setList((s) => ({ ...s, loading: true }));
    try {
      const page = await fetchOrvantances({ token, ...(after === null ? {} : { after }) });
      if (!ticket.apply()) return;
      setList((s) => ({
        // The list may have moved on between two pages: a match shown already is not added again.
        items: after === null ? page.items : appendNew(s.items ?? [], page.items),
        nextCursor: page.nextCursor,
        error: null,
        loading: false,
      }));
    } catch (error) {
      if (ticket.applicable) setList((s) => ({ ...s, error: errorText(error), loading: false }));
    } finally {
      if (after !== null && pageInFlight.current === after) pageInFlight.current = null;
    }
  };

  useEffect(() => {
    if (token === restoredFor.current) return undefined;
    const timer = setTimeout(() => void load(null), 0);
    return () => clearTimeout(timer);
    // Loaded when first shown and when the session changes, never on coming back.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [token]);

  let body;
  if (list.items === null) {
    body = <SettingsPending loadError={list.error} sessionMissing={!token} />;
  } else if (list.items.length === 0) {
    body = (
      <>
        <OPText variant="body" tone="secondary">
          {t('app.orvantance.openEmpty')}
        </OPText>
        <FailureText text={list.error} />
      </>
    );
  } else {
    body = (
      <>
        {list.items.map((match) => {
          const name = otherName(match, t);
          const href = matchHref(match.id);
          return (
            <button key={match.id} type="button" className={styles.row} disabled={href === null} onClick={() => href && void navigate(href)}>
              <IdentityAvatar name={name} imageUrl={match.other?.imageUrl ?? null} seed={otherSeed(match)} size={44} />
              <span className={styles.rowText}>
                <OPText variant="bodyStrong">
                  <MemberText text={name} />
                </OPText>
                <OPText variant="caption" tone="secondary">
                  {dotted([contextLine(match, t), strengthWord(match.strength, t)])}
                </OPText>
              </span>
            </button>
          );
        })}
        <FailureText text={list.error} />
        {list.nextCursor !== null ? (
          <OPButton label={t('app.notifications.showMore')} variant="secondary" compact onPress={() => void load(list.nextCursor)} />
        ) : null}
      </>
    );
  }

  // The desktop's pull to refresh: the first page again, in place of the list.
  const refresh = token ? <OPButton variant="ghost" compact label={t('app.orvantance.openRefresh')} loading={list.loading} onPress={() => void load(null)} /> : undefined;

  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={frame.screen}>
        <ScreenHeader title={t('app.orvantance.open')} fallbackHref="/orvantance" action={refresh} />
        {body}
      </div>
    </GroundScreen>
  );
}
