import { useEffect, useState } from 'react';
import { useNavigate, useSearchParams } from 'react-router';
import { shortErrorText } from '../../api/errorText.ts';
import { fetchTalkSessions, TALK_RECORD_MODES, type TalkRecordMode, type TalkSession } from '../../api/talk.ts';
import { dotted, inSentence, useTranslation } from '../../i18n/index.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';
import { useAuth } from '../../state/auth.tsx';
import { sessionHref } from '../../talk/calls.ts';
import { modeLabel, sessionTitle, sessionWhen, toggledModes } from '../../talk/format.ts';
import { listKind } from '../../talk/routeParams.ts';
import styles from '../../talk/TalkList.module.css';
import { Chip, Colors, FailureText, GroundScreen, MemberText, OPButton, OPText, ScreenHeader, Spinner, useShownWindow } from '../../ui/index.ts';

const PAGE = 30;

/** The member's conversation records, by mode and optionally for one target. */
export default function TalkSessions() {
  const { t, locale } = useTranslation();
  const navigate = useNavigate();
  const { token } = useAuth();
  const [params] = useSearchParams();
  const kind = listKind(params.get('kind'));
  const targetId = params.get('id') || null;
  const [modes, setModes] = useState<TalkRecordMode[]>([...TALK_RECORD_MODES]);
  const [items, setItems] = useState<TalkSession[] | null>(null);
  const [cursor, setCursor] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [loadingMore, setLoadingMore] = useState(false);
  const modesKey = modes.join(',');
  const guard = useAnswerGuard(token, kind, targetId, modesKey);

  const query = (after: string | null) => ({
    ...(modes.length === TALK_RECORD_MODES.length ? {} : { modes }),
    ...(kind && targetId ? { targetKind: kind, targetId } : {}),
    after,
    limit: PAGE,
  });

  useEffect(() => {
    const ticket = guard.take();
    setError(null);
    if (!token) {
      setError(t('errors.generic'));
      return;
    }
    fetchTalkSessions(token, query(null)).then(
      (page) => {
        if (!ticket.apply()) return;
        setItems(page.items);
        setCursor(page.nextCursor);
        setError(null);
      },
      (failure: unknown) => {
        if (ticket.apply()) setError(shortErrorText(failure, t));
      },
    );
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [guard, token, kind, targetId, modesKey]);

  // The backend may send any number of records in one answer: a page of rows is drawn at a time.
  const rows = useShownWindow(items, PAGE, modesKey);

  const showMore = async () => {
    if (rows.hidden > 0) {
      rows.more();
      return;
    }
    if (!token || !cursor || loadingMore) return;
    const ticket = guard.take();
    setLoadingMore(true);
    try {
      const page = await fetchTalkSessions(token, query(cursor));
      if (!ticket.live) return;
      setItems((held) => {
        const known = new Set((held ?? []).map((h) => h.id));
        return [...(held ?? []), ...page.items.filter((s) => !known.has(s.id))];
      });
      setCursor(page.nextCursor);
      setError(null);
      rows.more();
    } catch (failure) {
      // A failed further page keeps the list as it is, and says why nothing came.
      if (ticket.live) setError(shortErrorText(failure, t));
    } finally {
      setLoadingMore(false);
    }
  };

  const lastLine = (s: TalkSession) => {
    if (s.deletedUtc) return <OPText variant="caption" tone="secondary">{t('app.talk.sessionDeleted')}</OPText>;
    if (s.summary) return <OPText variant="caption" tone="secondary" className={styles.clamp}><MemberText text={s.summary} kind="body" /></OPText>;
    if (s.endedUtc) return <OPText variant="caption" tone="secondary">{s.modesUsed.map((m) => modeLabel(m, t)).filter(Boolean).join(', ')}</OPText>;
    return <OPText variant="caption" tone="accent">{t('app.talk.sessionLive')}</OPText>;
  };

  return (
    <GroundScreen>
      <div className={styles.scroll}>
        <ScreenHeader title={t('app.talk.sessionsTitle')} fallbackHref="/" />
        <div className={styles.chips} role="group">
          {TALK_RECORD_MODES.map((mode) => (
            <Chip key={mode} label={modeLabel(mode, t)} selected={modes.includes(mode)} onPress={() => setModes((chosen) => toggledModes(chosen, mode))} />
          ))}
        </div>
        {items === null ? (
          error ? (
            <FailureText text={error} variant="body" tone="secondary" />
          ) : (
            <div className={styles.loading}>
              <Spinner color={Colors.textSecondary} />
            </div>
          )
        ) : (
          // A failed reload keeps what the list showed (of the chips before, after a change of
          // them), and says that it is not what was asked for.
          <FailureText text={error} />
        )}
        {items === null ? null : items.length === 0 ? (
          <OPText variant="body" tone="secondary">{t('app.talk.sessionsEmpty')}</OPText>
        ) : (
          <div className={styles.section}>
            {(rows.shown ?? []).map((s) => (
              <button key={s.id} type="button" className={styles.row} onClick={() => void navigate(sessionHref(s.id))}>
                <span className={styles.rowText}>
                  <OPText variant="bodyStrong"><MemberText text={sessionTitle(s, t)} kind="title" /></OPText>
                  <OPText variant="caption" tone="secondary">{dotted([s.targetName ? inSentence(s.targetName) : null, sessionWhen(s, locale)])}</OPText>
                  {lastLine(s)}
                </span>
              </button>
            ))}
          </div>
        )}
        {items !== null && (cursor || rows.hidden > 0) ? <OPButton variant="ghost" label={t('app.circles.showMore')} loading={loadingMore} onPress={() => void showMore()} /> : null}
      </div>
    </GroundScreen>
  );
}
