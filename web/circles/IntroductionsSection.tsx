import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import type { Circle } from '../api/circles.ts';
import { setCircleIntroductionsOptIn } from '../api/circles.ts';
import { errorText } from '../api/errorText.ts';
import {
  deleteIntroductionPlan,
  fetchCircleIntroductions,
  runIntroductionsNow,
  upsertIntroductionPlan,
  type CircleIntroductions,
  type IntroductionChannel,
} from '../api/introductions.ts';
import { apiPath } from '../api/paths.ts';
import { dotted, useTranslation } from '../i18n/index.ts';
import { SwitchRow } from '../ui/SwitchRow.tsx';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useKeyedActions } from '../state/keyedActions.ts';
import { classifySendFailure } from '../state/offlineQueue.ts';
import { identityNotSyncedError, notSignedInError } from '../state/playerList.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { Colors, FailureText, OPText, Spinner } from '../ui/index.ts';
import styles from './Circles.module.css';
import { IntroductionPlanCard, type PlanChoices } from './IntroductionPlanCard.tsx';
import { otherNames, statusLabel } from './introductionTexts.ts';

export interface IntroductionsSectionProps {
  circle: Circle;
  /** The identity the member is shown as in the circle, or null. */
  identityId: string | null;
  /** Told when the backend refused an action: what the screen shows of the circle may no longer stand. */
  onRefused?: () => void;
}

const START_CHOICES: PlanChoices = { everyDays: 14, channel: 'Any' };

/** A circle's introductions: taking part, the member's own introduction and the organizer's plan. */
export function IntroductionsSection({ circle, identityId, onRefused }: IntroductionsSectionProps) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { token } = useSocialSession();
  const circleId = circle.id;
  const guard = useAnswerGuard(token, circleId);
  // A refusal means the introductions, or the circle, no longer stand as shown: both are fetched again.
  const actions = useKeyedActions({
    onFailed: (error) => {
      if (classifySendFailure(error) !== 'refused') return;
      void load();
      onRefused?.();
    },
  });
  const [state, setState] = useState<CircleIntroductions | null>(null);
  const [loadError, setLoadError] = useState<string | null>(null);
  const [choices, setChoices] = useState<PlanChoices>(START_CHOICES);
  const [editing, setEditing] = useState(false);
  // The circle's own flag as the last opt-in answer left it, until a state shows the truth.
  const [optInAnswer, setOptInAnswer] = useState<{ circleId: string; optIn: boolean } | null>(null);

  const show = useCallback((next: CircleIntroductions) => {
    setState(next);
    setLoadError(null);
    if (next.plan) setChoices({ everyDays: next.plan.everyDays ?? START_CHOICES.everyDays, channel: next.plan.channel as IntroductionChannel });
  }, []);

  const load = useCallback(async () => {
    if (!token) return;
    const ticket = guard.take();
    try {
      const next = await fetchCircleIntroductions(token, circleId);
      if (ticket.apply()) show(next);
    } catch (error) {
      if (ticket.applicable) setLoadError(errorText(error));
    }
  }, [guard, token, circleId, show]);

  useEffect(() => {
    setState(null);
    setLoadError(null);
    setEditing(false);
    setChoices(START_CHOICES);
    const timer = setTimeout(() => void load(), 0);
    return () => clearTimeout(timer);
  }, [load]);

  /** Runs an action; an answer that is a state is shown, anything else loads the state again. */
  const act = (key: string, call: (bearer: string) => Promise<CircleIntroductions | null | void>, after?: () => void) => {
    void actions.run(
      key,
      async () => {
        if (!token) throw notSignedInError();
        const ticket = guard.take();
        const answer = await call(token);
        return { answer, ticket };
      },
      {
        followUp: async ({ answer, ticket }) => {
          if (answer) {
            if (ticket.apply()) show(answer);
          } else {
            await load();
          }
          if (ticket.live) after?.();
        },
      },
    );
  };

  const optedIn = state?.optedIn ?? (optInAnswer?.circleId === circleId ? optInAnswer.optIn : circle.introductionsOptIn);

  return (
    <section className={styles.section} aria-label={t('app.circles.introductions.heading')}>
      <OPText variant="heading" role="heading" aria-level={2}>
        {t('app.circles.introductions.heading')}
      </OPText>
      <OPText variant="caption" tone="secondary">
        {t('app.circles.introductions.about')}
      </OPText>
      <SwitchRow
        label={t('app.circles.introductions.takePart')}
        hint={state ? t('app.circles.introductions.takingPart', { count: state.optedInCount }) : null}
        on={optedIn}
        disabled={actions.isBusy()}
        onChange={(next) =>
          act('optIn', async (bearer) => {
            const answer = await setCircleIntroductionsOptIn(bearer, circleId, next);
            setOptInAnswer({ circleId, optIn: answer.introductionsOptIn });
          })
        }
      />
      <FailureText text={actions.errorOf('optIn')} tone="hero" />

      {state === null ? (
        loadError !== null ? (
          <FailureText text={loadError} tone="hero" />
        ) : (
          <div className={styles.center}>
            <Spinner color={Colors.accent} />
          </div>
        )
      ) : (
        <>
          {state.mine ? (
            <button type="button" className={styles.card} onClick={() => void navigate(apiPath`/introduction/${state.mine?.id ?? ''}`, { state: { fromCircle: circle.id } })}>
              <span className={styles.cardText}>
                <OPText variant="bodyStrong">{t('app.circles.introductions.yourIntroduction')}</OPText>
                <OPText variant="caption" tone="secondary">
                  {dotted([otherNames(state.mine.others, t), statusLabel(state.mine.status, t)])}
                </OPText>
              </span>
            </button>
          ) : null}
          {state.canManage ? (
            <IntroductionPlanCard
              state={state}
              identityId={identityId}
              editing={editing}
              choices={choices}
              actions={actions}
              onChoices={setChoices}
              onEdit={setEditing}
              onRun={() => act('run', (bearer) => runIntroductionsNow(bearer, circleId))}
              onPause={(paused) =>
                act('pause', (bearer) => (identityId ? upsertIntroductionPlan(bearer, circleId, identityId, { paused }) : Promise.reject(identityNotSyncedError())))
              }
              onRemove={() => act('remove', (bearer) => deleteIntroductionPlan(bearer, circleId))}
              onSave={() =>
                act(
                  'save',
                  (bearer) =>
                    identityId ? upsertIntroductionPlan(bearer, circleId, identityId, choices) : Promise.reject(identityNotSyncedError()),
                  () => setEditing(false),
                )
              }
            />
          ) : null}
          {/* Fetched again (after a change, a refusal) and failed: what shows is the answer before. */}
          <FailureText text={loadError} tone="hero" />
        </>
      )}
    </section>
  );
}
