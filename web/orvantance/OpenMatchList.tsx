import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { errorText } from '../api/errorText.ts';
import { fetchOrvantances } from '../api/orvantance.ts';
import type { OrvantanceMatch } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { GroundScreen, IdentityAvatar, OPButton, OPText, ScreenHeader } from '../ui/index.ts';
import { dotted, matchHref, otherName, otherSeed } from './matchRules.ts';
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

/** The member's open matches, a page at a time. */
export function OpenMatchList() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { token } = useSocialSession();
  const guard = useAnswerGuard(token);
  const [list, setList] = useState<ListState>({ items: null, nextCursor: null, error: null, loading: false });

  // A second press of "Show more" while its page is on the way would append that page twice.
  const pageInFlight = useRef<string | null>(null);

  const load = async (after: string | null) => {
    if (!token || (after !== null && pageInFlight.current === after)) return;
    if (after !== null) pageInFlight.current = after;
    const ticket = guard.take();
    if (after === null) setList((s) => ({ ...s, loading: true }));
    try {
      const page = await fetchOrvantances({ token, ...(after === null ? {} : { after }) });
      if (!ticket.apply()) return;
      setList((s) => ({
        items: after === null ? page.items : [...(s.items ?? []), ...page.items],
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
    const timer = setTimeout(() => void load(null), 0);
    return () => clearTimeout(timer);
    // Loaded when shown and when the session changes, never on coming back.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [token]);

  let body;
  if (list.items === null) {
    body = <SettingsPending loadError={list.error} sessionMissing={!token} />;
  } else if (list.items.length === 0) {
    body = (
      <OPText variant="body" tone="secondary">
        {t('app.orvantance.openEmpty')}
      </OPText>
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
                <OPText variant="bodyStrong">{name}</OPText>
                <OPText variant="caption" tone="secondary">
                  {dotted([contextLine(match, t), strengthWord(match.strength, t)])}
                </OPText>
              </span>
            </button>
          );
        })}
        {list.error ? (
          <OPText variant="caption" tone="accent">
            {list.error}
          </OPText>
        ) : null}
        {list.nextCursor !== null ? (
          <OPButton label={t('app.notifications.showMore')} variant="secondary" compact onPress={() => void load(list.nextCursor)} />
        ) : null}
      </>
    );
  }

  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={frame.screen}>
        <ScreenHeader title={t('app.orvantance.open')} fallbackHref="/orvantance" />
        {body}
      </div>
    </GroundScreen>
  );
}
