import type { Encounter } from '../api/encounters.ts';
import { useTranslation } from '../i18n/index.ts';
import { Chip, Colors, FailureText, OPButton, OPText, Spinner } from '../ui/index.ts';
import { encounterCaption, encounterTitle, promptCaption } from './connectionTexts.ts';
import styles from './Connections.module.css';

export interface RecorderProps {
  name: string;
  circles: ReadonlyArray<{ id: string; name: string }>;
  circleId: string | null;
  onChoose: (circleId: string | null) => void;
  busy: boolean;
  disabled: boolean;
  error: string | null;
  onRecord: () => void;
  onCancel: () => void;
}

/** "We met in real life": where, then record it for the other side to confirm. */
export function EncounterRecorder({ name, circles, circleId, onChoose, busy, disabled, error, onRecord, onCancel }: RecorderProps) {
  const { t } = useTranslation();
  return (
    <section className={styles.card} data-testid="encounter-recorder">
      <OPText variant="eyebrow" tone="secondary" id="encounter-where">
        {t('app.encounters.where')}
      </OPText>
      <div role="radiogroup" aria-labelledby="encounter-where" className={styles.chips}>
        <Chip kind="radio" label={t('app.encounters.justUs')} selected={circleId === null} disabled={busy} onPress={() => onChoose(null)} />
        {circles.map((circle) => (
          <Chip kind="radio" key={circle.id} label={circle.name} memberLabel selected={circleId === circle.id} disabled={busy} onPress={() => onChoose(circle.id)} />
        ))}
      </div>
      <OPText variant="caption" tone="secondary">
        {t('app.encounters.willBeAsked', { name })}
      </OPText>
      <OPButton label={t('app.encounters.record')} loading={busy} disabled={disabled || busy} onPress={onRecord} />
      <FailureText text={error} testId="record-error" tone="danger" />
      <OPButton variant="ghost" label={t('app.encounters.cancel')} disabled={busy} onPress={onCancel} />
    </section>
  );
}

export interface PromptProps {
  encounter: Encounter;
  name: string;
  busy: boolean;
  locked: boolean;
  error: string | null;
  onConfirm: () => void;
  onReject: () => void;
}

/** "Did you meet …?" for a meeting the other side recorded. */
export function EncounterPrompt({ encounter, name, busy, locked, error, onConfirm, onReject }: PromptProps) {
  const { t, locale } = useTranslation();
  return (
    <section className={`${styles.card} ${styles.prompt}`} data-testid="encounter-prompt">
      <OPText variant="bodyStrong">{t('app.encounters.didYouMeet', { name })}</OPText>
      <OPText variant="caption" tone="secondary">
        {promptCaption(encounter, t, locale)}
      </OPText>
      {busy ? (
        <Spinner color={Colors.textSecondary} />
      ) : (
        <div className={styles.chips}>
          <OPButton compact label={t('app.encounters.yes')} disabled={locked} onPress={onConfirm} />
          <OPButton compact variant="ghost" label={t('app.encounters.notUs')} disabled={locked} onPress={onReject} />
        </div>
      )}
      <FailureText text={error} tone="danger" />
    </section>
  );
}

/** The first page of meetings of a connection, waiting ones highlighted. */
export function MeetingsList({ encounters }: { encounters: readonly Encounter[] }) {
  const { t, locale } = useTranslation();
  if (encounters.length === 0) return null;
  return (
    <section className={styles.column} data-testid="meetings">
      <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={2}>
        {t('app.encounters.meetings')}
      </OPText>
      {encounters.map((encounter) => {
        const pending = encounter.status === 'Pending';
        return (
          <div key={encounter.id} className={[styles.card, styles.meeting, pending ? styles.meetingWaiting : ''].filter(Boolean).join(' ')} data-testid="meeting">
            <OPText variant="bodyStrong" tone={pending ? 'accent' : 'primary'}>
              {encounterTitle(encounter, t)}
            </OPText>
            <OPText variant="caption" tone="secondary">
              {encounterCaption(encounter, t, locale)}
            </OPText>
          </div>
        );
      })}
    </section>
  );
}
