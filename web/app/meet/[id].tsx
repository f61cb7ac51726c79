import { useState } from 'react';
import { useNavigate, useParams } from 'react-router';
import { confirmEncounter, createEncounter, offerEncounterPlace, withdrawEncounterPlace } from '../../api/encounters.ts';
import { acceptMeet, declineMeet, endMeet, type MeetRecord } from '../../api/meet.ts';
import { errorText } from '../../api/request.ts';
import { endRealLife } from '../../api/talk.ts';
import { useTranslation } from '../../i18n/index.ts';
import { distanceLine } from '../../meet/format.ts';
import {
  ActionButton,
  ActionErrors,
  confirmedByMe,
  EncounterCard,
  encounterConfirmed,
  PlaceCard,
  RealLifeCard,
  type MeetAction,
} from '../../meet/MeetCards.tsx';
import { useMeetPosition } from '../../meet/useMeetPosition.ts';
import { useMeetRecord } from '../../meet/useMeetRecord.ts';
import { connectionHref } from '../../notifications/routing.ts';
import { MeetMap } from '../../presence/maps.tsx';
import { personName, personSeed } from '../../presence/personWords.ts';
import { useAuth } from '../../state/auth.tsx';
import { useIdentity } from '../../state/identity.tsx';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { classifySendFailure } from '../../state/offlineQueue.ts';
import { FailureText, IdentityAvatar, KeyboardScreen, OPButton, OPText, ScreenHeader, useWindowSize } from '../../ui/index.ts';
import styles from '../../meet/Meet.module.css';

/** The two answers of the one asked, each its own button of the one action. */
const ANSWERS = [
  { button: 'accept', variant: 'primary', label: 'app.meet.accept', call: acceptMeet },
  { button: 'decline', variant: 'secondary', label: 'app.meet.notNow', call: declineMeet },
] as const;

function closedLine(record: MeetRecord, name: string, t: (key: string, params?: Record<string, string>) => string): string {
  if (encounterConfirmed(record.encounter)) return t('app.meet.confirmedByBoth');
  if (confirmedByMe(record.encounter)) return t('app.meet.recordedAsk', { name });
  if (record.status === 'Declined') return record.role === 'requester' ? t('app.meet.declinedRequester', { name }) : t('app.meet.declinedTarget');
  if (record.status === 'Expired') return t('app.meet.expired');
  return t('app.meet.closed');
}

export default function MeetScreen() {
  const id = useParams().id ?? null;
  // Each meet starts afresh: an action, its failure or its wait left by the meet before stays with it.
  return <MeetView key={id ?? ''} id={id} />;
}

function MeetView({ id }: { id: string | null }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { token } = useAuth();
  const { selected } = useIdentity();
  const { height } = useWindowSize();
  const meet = useMeetRecord(id, token);
  // The screen has one action error: whatever the last action left goes when the next one starts.
  const actions = useKeyedActions({ errorText: (error) => errorText(error, t), errors: 'last' });
  const position = useMeetPosition(meet.record, token, meet, actions.isBusy('end'));
  // Of the buttons that share an action, the one pressed last: only it shows progress.
  const [pressed, setPressed] = useState<string | null>(null);
  const { record } = meet;

  const fallback = (record ? connectionHref(record.connectionId) : null) ?? '/nearby';

  /** Runs one action; a meet record in the answer is shown at once, anything else is fetched again. */
  const act = (key: MeetAction, call: (token: string) => Promise<unknown>, button: string = key) => {
    if (!token || actions.isBusy()) return;
    setPressed(button);
    const ticket = meet.guard.take();
    void actions
      .run(key, () => call(token), {
        followUp: (answer) => {
          const isRecord = typeof answer === 'object' && answer !== null && typeof (answer as { role?: unknown }).role === 'string';
          if (isRecord) meet.take(answer as MeetRecord, ticket);
          // Not when the screen has moved on to another meet since: this reload is the old one's.
          else if (ticket.live) return meet.reload();
          return undefined;
        },
      })
      .then((result) => {
        // A refusal means the meet no longer stands as shown (the other side ended it, say).
        if (!result.ok && classifySendFailure(result.error) === 'refused' && ticket.live) void meet.reload();
      });
  };

  if (!record) {
    return (
      <KeyboardScreen contentClassName={styles.content}>
        <ScreenHeader title="" fallbackHref={fallback} />
        <FailureText text={meet.loadError} variant="body" />
      </KeyboardScreen>
    );
  }

  const name = personName(record.other.identity, t);
  const meName = selected?.name ?? '';
  const encounter = record.encounter;
  const encounterId = encounter?.id ?? null;
  const meetingId = record.realLife?.sessionId ?? null;

  const onRecord = () => act('record', (held) => createEncounter(held, { connectionId: record.connectionId, type: 'RealWorld', source: 'MeetRequest' }));
  const onConfirm = () => encounterId && act('confirm', (held) => confirmEncounter(held, encounterId));
  const onEndMeeting = () => meetingId && act('meeting', (held) => endRealLife(held, meetingId));
  const onOffer = (precision: 'Precise' | 'Coarse') => {
    if (!encounterId) return;
    const spot = position.last ?? record.mine;
    if (!spot) {
      if (actions.isBusy()) return;
      setPressed(precision);
      actions.fail('place', t('app.meet.turnOnLocation'));
      return;
    }
    act('place', (held) => offerEncounterPlace(held, encounterId, { latitude: spot.latitude, longitude: spot.longitude, precision }), precision);
  };
  const onRemovePlace = () => {
    if (!encounterId) return;
    act('place', (held) => withdrawEncounterPlace(held, encounterId), 'remove');
  };
  const onEnd = () => act('end', (held) => endMeet({ token: held, id: record.id }));

  const realLife = record.realLife ? <RealLifeCard realLife={record.realLife} actions={actions} onEnd={onEndMeeting} /> : null;
  const encounterCard = <EncounterCard encounter={encounter} name={name} actions={actions} onRecord={onRecord} onConfirm={onConfirm} />;
  const placeCard =
    encounter && encounterConfirmed(encounter) ? (
      <PlaceCard encounter={encounter} name={name} actions={actions} pressed={pressed} onOffer={onOffer} onRemove={onRemovePlace} />
    ) : null;

  let body;
  if (record.status === 'Pending' && record.role === 'target') {
    body = (
      <section className={styles.column}>
        <OPText>{t('app.meet.targetPending', { name })}</OPText>
        {ANSWERS.map(({ button, variant, label, call }) => (
          <ActionButton
            key={button}
            actions={actions}
            action="answer"
            variant={variant}
            label={t(label)}
            pressed={pressed === button}
            onPress={() => act('answer', (held) => call({ token: held, id: record.id }), button)}
          />
        ))}
        <ActionErrors actions={actions} keys={['answer']} />
      </section>
    );
  } else if (record.status === 'Pending') {
    body = (
      <section className={styles.column}>
        <OPText>{t('app.meet.requesterPending', { name })}</OPText>
        <ActionButton actions={actions} action="end" variant="secondary" label={t('app.meet.takeBack')} onPress={onEnd} />
        <ActionErrors actions={actions} keys={['end']} />
      </section>
    );
  } else if (record.status === 'Accepted') {
    body = (
      <>
        <MeetMap record={record} meName={meName} themName={name} height={Math.round(Math.max(280, height / 2))} />
        <OPText variant="bodyStrong">{distanceLine(record.distanceMeters, t)}</OPText>
        {position.problem === 'denied' ? (
          <OPText variant="caption" tone="accent">
            {t('app.presence.locationOff')}
          </OPText>
        ) : position.problem ? (
          <OPText variant="caption" tone="accent">
            {t('app.meet.noLocationService')}
          </OPText>
        ) : null}
        {realLife}
        {encounterCard}
        {placeCard}
        <section className={styles.column}>
          <ActionButton actions={actions} action="end" variant="ghost" label={t('app.meet.stopSharing')} onPress={onEnd} />
          <ActionErrors actions={actions} keys={['end']} />
        </section>
        <OPText variant="caption" tone="secondary">
          {t('app.meet.onlyThey', { name })}
        </OPText>
      </>
    );
  } else {
    const href = connectionHref(record.connectionId);
    body = (
      <>
        <OPText>{closedLine(record, name, t)}</OPText>
        {realLife}
        {encounter && encounter.status === 'Pending' && !confirmedByMe(encounter) ? encounterCard : null}
        {placeCard}
        {href ? (
          <OPButton variant="secondary" label={t('app.meet.backTo', { name })} onPress={() => void navigate(href, { replace: true })} />
        ) : null}
      </>
    );
  }

  return (
    <KeyboardScreen contentClassName={styles.content}>
      <ScreenHeader title={t('app.meet.title', { name })} fallbackHref={fallback} />
      <div className={styles.avatar}>
        <IdentityAvatar name={name} imageUrl={record.other.identity?.imageUrl ?? null} seed={personSeed(record.other.identity, record.other.playerId)} size={72} />
      </div>
      {body}
    </KeyboardScreen>
  );
}
