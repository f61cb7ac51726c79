import { useEffect, useRef, useState } from 'react';
import { useLocation, useNavigate, useParams } from 'react-router';
import { isNotFound } from '../../api/apiError.ts';
import { errorText } from '../../api/errorText.ts';
import {
  acceptIntroduction,
  declineIntroduction,
  fetchIntroduction,
  introductionMet,
  type Introduction,
} from '../../api/introductions.ts';
import { apiPath } from '../../api/paths.ts';
import { withQuery } from '../../api/query.ts';
import styles from '../../circles/Circles.module.css';
import { formatDate } from '../../api/time.ts';
import { channelLabel, meetTitle, statusLabel } from '../../circles/introductionTexts.ts';
import { dotted, useTranslation } from '../../i18n/index.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { classifySendFailure } from '../../state/offlineQueue.ts';
import { notSignedInError } from '../../state/playerList.ts';
import { useSocialSession } from '../../state/socialSession.ts';
import { avatarSeed, BackButton, Colors, FailureText, hasInAppHistory, IdentityAvatar, KeyboardScreen, OPButton, OPText, Spinner } from '../../ui/index.ts';

const TALK_MODES = [
  ['chat', 'Text'],
  ['call', 'Voice'],
  ['video', 'Video'],
] as const;

/** One introduction: who, how to meet, and the member's answer. */
export default function IntroductionScreen() {
  const { id = '' } = useParams();
  // Each introduction starts afresh: an answer still on its way for the one before, and its failure, stay with it.
  return <IntroductionView key={id} id={id} />;
}

function IntroductionView({ id }: { id: string }) {
  const { t, locale } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  // The entry a press of back already left: a second press must not step back once more.
  const leaving = useRef<string | null>(null);
  const { token } = useSocialSession();
  const guard = useAnswerGuard(token, id);
  const actions = useKeyedActions();
  const [intro, setIntro] = useState<Introduction | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);

  useEffect(() => {
    setIntro(null);
    // Signed in without a token (its renewal failed): nothing can be loaded until a new sign-in.
    setLoadError(token ? null : errorText(notSignedInError()));
    if (!token) return;
    const ticket = guard.take();
    fetchIntroduction(token, id).then(
      (record) => {
        if (ticket.apply()) setIntro(record);
      },
      (error: unknown) => {
        if (ticket.applicable) setLoadError(errorText(error));
      },
    );
  }, [guard, token, id]);

  const answer = (key: 'answer' | 'met', call: (bearer: string, introId: string) => Promise<Introduction>) => {
    void actions
      .run(key, async () => {
        if (!token) throw notSignedInError();
        const ticket = guard.take();
        const record = await call(token, id);
        if (ticket.apply()) setIntro(record);
        return record;
      })
      .then((result) => {
        // A refusal means the introduction no longer stands as shown (answered elsewhere, expired): it is fetched again.
        if (result.ok || classifySendFailure(result.error) !== 'refused' || !token) return;
        const ticket = guard.take();
        fetchIntroduction(token, id).then(
          (record) => {
            if (ticket.apply()) setIntro(record);
          },
          // Gone: the copy fetched earlier must not stand for it (its answer buttons least of all).
          (error: unknown) => {
            if (!ticket.apply() || !isNotFound(error)) return;
            setIntro(null);
            setLoadError(errorText(error));
          },
        );
      });
  };

  const back = () => {
    // Opened from its circle's screen, it goes back to that entry: a new one would leave a
    // second copy of the circle behind, and the circle's own back would seem to do nothing.
    const from = (location.state as { fromCircle?: unknown } | null)?.fromCircle;
    if (typeof from === 'string' && (!intro || intro.circleId === from) && hasInAppHistory(location)) {
      if (leaving.current !== location.key) void navigate(-1);
      leaving.current = location.key;
      return;
    }
    let target = '/circles';
    try {
      if (intro?.circleId) target = apiPath`/circle/${intro.circleId}`;
    } catch {
      // An id that cannot be a path segment leads nowhere but the tab.
    }
    void navigate(target, { replace: true });
  };

  let content;
  if (loadError !== null) {
    content = <FailureText text={loadError} tone="hero" />;
  } else if (intro === null) {
    content = (
      <div className={styles.center}>
        <Spinner color={Colors.accent} size="large" />
      </div>
    );
  } else {
    const open = intro.status === 'Pending' || intro.status === 'Accepted';
    const asking = intro.status === 'Pending' && !intro.acceptedByMe;
    const talking = intro.status === 'Accepted' || intro.status === 'Met';
    const channel = channelLabel(intro.channel, t);
    const answerBy = open ? formatDate(intro.expiresUtc, locale, 'monthDay') : '';
    const when = answerBy !== '' ? t('app.introduction.answerBy', { date: answerBy }) : statusLabel(intro.status, t);
    const inNames = intro.others
      .filter((person) => person.accepted)
      .map((person) => t('app.introduction.isIn', { name: person.identity?.nickname || t('app.introduction.member') }));
    content = (
      <>
        <div className={styles.buttons}>
          {intro.others.map((person) => (
            <IdentityAvatar
              key={`${person.playerId}:${person.identity?.id ?? ''}`}
              size={72}
              name={person.identity?.nickname || '?'}
              imageUrl={person.identity?.imageUrl ?? null}
              seed={avatarSeed(person.identity?.id, person.playerId)}
            />
          ))}
        </div>
        <OPText variant="title" role="heading" aria-level={1}>
          {meetTitle(intro.others, t)}
        </OPText>
        {intro.circleName ? <OPText tone="secondary">{t('app.introduction.introducedBy', { circle: intro.circleName })}</OPText> : null}
        <OPText>
          {intro.priorEncounters === 0 ? t('app.introduction.neverMet') : t('app.introduction.metBefore', { count: intro.priorEncounters })}
        </OPText>
        <OPText variant="caption" tone="secondary">
          {dotted([channel === null ? null : t('app.introduction.suggested', { channel }), when])}
        </OPText>

        {/* A refused answer whose buttons went with the introduction it refreshed still reads. */}
        {asking ? null : <FailureText text={actions.errorOf('answer')} tone="hero" />}
        {talking ? null : <FailureText text={actions.errorOf('met')} tone="hero" />}

        {asking ? (
          <div className={styles.section}>
            <div className={styles.buttons}>
              <OPButton
                label={t('app.introduction.accept')}
                disabled={actions.isBusy()}
                onPress={() => answer('answer', acceptIntroduction)}
              />
              <OPButton
                variant="ghost"
                label={t('app.introduction.decline')}
                disabled={actions.isBusy()}
                onPress={() => answer('answer', declineIntroduction)}
              />
            </div>
            {actions.isBusy('answer') ? <Spinner color={Colors.accent} /> : null}
            <FailureText text={actions.errorOf('answer')} tone="hero" />
          </div>
        ) : null}

        {intro.status === 'Pending' && intro.acceptedByMe ? (
          <OPText variant="caption" tone="secondary">
            {inNames.length > 0 ? inNames.join(' ') : t('app.introduction.waiting')}
          </OPText>
        ) : null}

        {talking ? (
          <div className={styles.section}>
            <div className={styles.buttons}>
              {TALK_MODES.map(([label, mode]) => (
                <OPButton
                  key={mode}
                  variant="secondary"
                  label={t(`app.introduction.${label}`)}
                  onPress={() => void navigate(withQuery('/talk/conversation', { kind: 'Introduction', id: intro.id, mode }))}
                />
              ))}
            </div>
            {intro.status === 'Accepted' ? (
              <OPButton
                variant="ghost"
                label={t('app.introduction.weMet')}
                disabled={actions.isBusy() && !actions.isBusy('met')}
                loading={actions.isBusy('met')}
                onPress={() => answer('met', (bearer, introId) => introductionMet(bearer, introId, 'RealWorld'))}
              />
            ) : (
              <OPText variant="caption" tone="secondary">
                {t('app.introduction.youMet')}
              </OPText>
            )}
            <FailureText text={actions.errorOf('met')} tone="hero" />
          </div>
        ) : null}
      </>
    );
  }

  return (
    <KeyboardScreen>
      <div className={styles.screen}>
        <div>
          <BackButton onPress={back} />
        </div>
        {content}
      </div>
    </KeyboardScreen>
  );
}
