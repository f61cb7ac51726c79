import type { ReactNode } from 'react';
import type { Encounter } from '../api/encounters.ts';
import type { MeetRealLife } from '../api/meet.ts';
import { useTranslation } from '../i18n/index.ts';
import type { KeyedActions } from '../state/keyedActions.ts';
import { FailureText, OPButton, OPText } from '../ui/index.ts';
import { minutesOf } from './format.ts';
import styles from './Meet.module.css';

export type MeetAction = 'answer' | 'end' | 'record' | 'confirm' | 'meeting' | 'place';

export function Card({ highlight = false, children }: { highlight?: boolean; children: ReactNode }) {
  return <section className={highlight ? `${styles.card} ${styles.highlight}` : styles.card}>{children}</section>;
}

/** The failures standing under one group of buttons. */
export function ActionErrors({ actions, keys }: { actions: KeyedActions; keys: readonly MeetAction[] }) {
  return (
    <>
      {keys.map((key) => {
        const text = actions.errorOf(key);
        return <FailureText key={key} text={text} />;
      })}
    </>
  );
}

export interface ActionButtonProps {
  actions: KeyedActions;
  action: MeetAction;
  label: string;
  variant: 'primary' | 'secondary' | 'ghost';
  onPress: () => void;
  /** Among several buttons of one action, the one that was pressed. */
  pressed?: boolean;
}

/** Every action button is off while any action runs; the running one shows progress. */
export function ActionButton({ actions, action, label, variant, onPress, pressed = true }: ActionButtonProps) {
  return (
    <OPButton
      variant={variant}
      label={label}
      disabled={actions.isBusy()}
      loading={actions.isBusy(action) && pressed}
      onPress={onPress}
    />
  );
}

export function encounterConfirmed(encounter: Encounter | null): boolean {
  return encounter?.status === 'Confirmed';
}

export function confirmedByMe(encounter: Encounter | null): boolean {
  return encounter !== null && encounter.myConfirmedUtc !== null;
}

export interface EncounterCardProps {
  encounter: Encounter | null;
  name: string;
  actions: KeyedActions;
  onRecord: () => void;
  onConfirm: () => void;
}

export function EncounterCard({ encounter, name, actions, onRecord, onConfirm }: EncounterCardProps) {
  const { t } = useTranslation();
  let body: ReactNode;
  if (encounter === null) {
    body = <ActionButton actions={actions} action="record" variant="secondary" label={t('app.meet.metInRealLife')} onPress={onRecord} />;
  } else if (encounterConfirmed(encounter)) {
    body = <OPText tone="hero">{t('app.meet.confirmedByBoth')}</OPText>;
  } else if (!confirmedByMe(encounter)) {
    body = (
      <>
        <OPText>{t('app.meet.saysYouMet', { name })}</OPText>
        <ActionButton actions={actions} action="confirm" variant="primary" label={t('app.meet.yesWeMet')} onPress={onConfirm} />
      </>
    );
  } else {
    body = <OPText tone="secondary">{t('app.meet.recordedWaiting', { name })}</OPText>;
  }
  return (
    <Card>
      {body}
      <ActionErrors actions={actions} keys={['record', 'confirm']} />
    </Card>
  );
}

export function RealLifeCard({ realLife, actions, onEnd }: { realLife: MeetRealLife; actions: KeyedActions; onEnd: () => void }) {
  const { t } = useTranslation();
  const minutes = minutesOf(realLife.seconds);
  return (
    <Card highlight={realLife.live}>
      {realLife.live ? (
        <>
          <OPText variant="bodyStrong" tone="hero">
            {t('app.meet.meetingLive')}
          </OPText>
          <OPText tone="secondary">{t('app.meet.together', { minutes })}</OPText>
          <ActionButton actions={actions} action="meeting" variant="secondary" label={t('app.meet.endMeeting')} onPress={onEnd} />
        </>
      ) : (
        <OPText tone="secondary">{t('app.meet.metFor', { minutes })}</OPText>
      )}
      <ActionErrors actions={actions} keys={['meeting']} />
    </Card>
  );
}

export interface PlaceCardProps {
  encounter: Encounter;
  name: string;
  actions: KeyedActions;
  /** The place button pressed last (`Precise`, `Coarse` or `remove`), for its progress. */
  pressed: string | null;
  onOffer: (precision: 'Precise' | 'Coarse') => void;
  onRemove: () => void;
}

export function PlaceCard({ encounter, name, actions, pressed, onOffer, onRemove }: PlaceCardProps) {
  const { t } = useTranslation();
  const mine = typeof encounter.myPlaceOffer === 'string' ? encounter.myPlaceOffer : null;
  const theirs = typeof encounter.theirPlaceOffer === 'string' ? encounter.theirPlaceOffer : null;
  const remove = <ActionButton actions={actions} action="place" variant="ghost" label={t('app.meet.removePlace')} onPress={onRemove} pressed={pressed === 'remove'} />;
  let body: ReactNode;
  if (encounter.place) {
    body = (
      <>
        <OPText>{encounter.place.precision === 'Precise' ? t('app.meet.placeExact') : t('app.meet.placeArea')}</OPText>
        {remove}
      </>
    );
  } else if (mine !== null) {
    body = (
      <>
        <OPText tone="secondary">{t('app.meet.waitingAgree', { name })}</OPText>
        {remove}
      </>
    );
  } else {
    body = (
      <>
        <OPText variant="bodyStrong">{t('app.meet.keepWhere')}</OPText>
        <OPText variant="caption" tone="secondary">
          {theirs !== null ? t('app.meet.theyOffer', { name }) : t('app.meet.bothDecide')}
        </OPText>
        <div className={styles.choices}>
          <ActionButton actions={actions} action="place" variant="secondary" label={t('app.meet.exactSpot')} onPress={() => onOffer('Precise')} pressed={pressed === 'Precise'} />
          <ActionButton actions={actions} action="place" variant="secondary" label={t('app.meet.justArea')} onPress={() => onOffer('Coarse')} pressed={pressed === 'Coarse'} />
        </div>
      </>
    );
  }
  return (
    <Card>
      {body}
      <ActionErrors actions={actions} keys={['place']} />
    </Card>
  );
}
