import {
  INTRODUCTION_CHANNELS,
  INTRODUCTION_INTERVALS,
  type CircleIntroductions,
  type IntroductionChannel,
  type PastIntroductionRound,
} from '../api/introductions.ts';
import { dotted, useTranslation } from '../i18n/index.ts';
import type { KeyedActions } from '../state/keyedActions.ts';
import { Chip, FailureText, OPButton, OPText } from '../ui/index.ts';
import styles from './Circles.module.css';
import { formatDate } from '../api/time.ts';
import { channelLabel, openRoundText, PAST_ROUNDS_SHOWN, pastRoundText } from './introductionTexts.ts';

export interface PlanChoices {
  everyDays: number;
  channel: IntroductionChannel;
}

export interface IntroductionPlanCardProps {
  state: CircleIntroductions;
  identityId: string | null;
  editing: boolean;
  choices: PlanChoices;
  actions: KeyedActions;
  onChoices(choices: PlanChoices): void;
  onEdit(open: boolean): void;
  onRun(): void;
  onPause(paused: boolean): void;
  onRemove(): void;
  onSave(): void;
}

/** The organizer's side of introductions: the plan, its rounds, and the editor. */
export function IntroductionPlanCard(props: IntroductionPlanCardProps) {
  const { state, identityId, editing, choices, actions, onChoices, onEdit, onRun, onPause, onRemove, onSave } = props;
  const { t, locale } = useTranslation();
  const busy = actions.isBusy();
  const { plan } = state;

  if (editing) {
    return (
      <div className={styles.panel}>
        <OPText variant="eyebrow" tone="secondary">
          {t('app.circles.introductions.howOften')}
        </OPText>
        <div className={styles.chips} role="radiogroup" aria-label={t('app.circles.introductions.howOften')}>
          {INTRODUCTION_INTERVALS.map((days) => (
            <Chip
              kind="radio"
              key={days}
              label={t('app.circles.introductions.everyDays', { count: days })}
              selected={choices.everyDays === days}
              onPress={() => onChoices({ ...choices, everyDays: days })}
            />
          ))}
        </div>
        <OPText variant="eyebrow" tone="secondary">
          {t('app.circles.introductions.howToMeet')}
        </OPText>
        <div className={styles.chips} role="radiogroup" aria-label={t('app.circles.introductions.howToMeet')}>
          {INTRODUCTION_CHANNELS.map((channel) => (
            <Chip kind="radio" key={channel} label={channelLabel(channel, t) ?? channel} selected={choices.channel === channel} onPress={() => onChoices({ ...choices, channel })} />
          ))}
        </div>
        <FailureText text={actions.errorOf('save')} tone="hero" />
        <div className={styles.buttons}>
          <OPButton
            label={plan ? t('app.circles.introductions.change') : t('app.circles.introductions.setUp')}
            disabled={identityId === null || (busy && !actions.isBusy('save'))}
            loading={actions.isBusy('save')}
            onPress={onSave}
          />
          <OPButton variant="ghost" label={t('app.circles.introductions.cancel')} onPress={() => onEdit(false)} />
        </div>
      </div>
    );
  }

  if (!plan) {
    return (
      <div className={styles.panel}>
        <FailureText text={actions.errorOf('remove')} tone="hero" />
        <OPButton variant="secondary" label={t('app.circles.introductions.setUp')} disabled={identityId === null || busy} onPress={() => onEdit(true)} />
      </div>
    );
  }

  const round = state.currentRound;
  const nextRun = formatDate(plan.nextRunUtc, locale, 'monthDay');
  // A past round is told by its day; one whose day cannot be read is left out of the list.
  const pastRounds = state.pastRounds
    .map((past) => ({ round: past, text: pastRoundText(past, t, locale) }))
    .filter((entry): entry is { round: PastIntroductionRound; text: string } => entry.text !== null)
    .slice(0, PAST_ROUNDS_SHOWN);
  return (
    <div className={styles.panel}>
      <OPText variant="bodyStrong">
        {dotted([plan.everyDays === null ? null : t('app.circles.introductions.everyDays', { count: plan.everyDays }), channelLabel(plan.channel, t)])}
      </OPText>
      {plan.paused || nextRun !== '' ? (
        <OPText variant="caption" tone="secondary">
          {plan.paused ? t('app.circles.introductions.paused') : t('app.circles.introductions.nextRound', { date: nextRun })}
        </OPText>
      ) : null}
      {round ? <OPText variant="caption">{openRoundText(round, t, locale)}</OPText> : null}
      {pastRounds.map(({ round: past, text }) => (
        <OPText key={past.id} variant="caption" tone="secondary" data-testid="past-round">
          {text}
        </OPText>
      ))}
      <FailureText text={actions.errorOf('run') ?? actions.errorOf('pause') ?? actions.errorOf('remove')} tone="hero" />
      <div className={styles.buttons}>
        <OPButton compact label={t('app.circles.introductions.startNow')} disabled={busy && !actions.isBusy('run')} loading={actions.isBusy('run')} onPress={onRun} />
        <OPButton
          compact
          variant="secondary"
          label={plan.paused ? t('app.circles.introductions.resume') : t('app.circles.introductions.pause')}
          disabled={identityId === null || (busy && !actions.isBusy('pause'))}
          loading={actions.isBusy('pause')}
          onPress={() => onPause(!plan.paused)}
        />
        <OPButton compact variant="secondary" label={t('app.circles.introductions.change')} disabled={busy} onPress={() => onEdit(true)} />
        <OPButton compact variant="ghost" label={t('app.circles.introductions.remove')} disabled={busy && !actions.isBusy('remove')} loading={actions.isBusy('remove')} onPress={onRemove} />
      </div>
    </div>
  );
}
