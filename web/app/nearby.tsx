import { useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { fetchSharedLocations, type NearbyPerson } from '../api/presence.ts';
import { storedErrorText } from '../api/request.ts';
import { useTranslation } from '../i18n/index.ts';
import { connectionHref } from '../notifications/routing.ts';
import { RecentNotifications } from '../notifications/RecentNotifications.tsx';
import { NearbyOrvantance } from '../presence/NearbyOrvantance.tsx';
import { PersonRow } from '../presence/PersonRow.tsx';
import { personName, personSeed } from '../presence/personWords.ts';
import { SwitchRow } from '../ui/SwitchRow.tsx';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useAuth } from '../state/auth.tsx';
import { useIdentity } from '../state/identity.tsx';
import { isLocalIdentityId } from '../state/identityState.ts';
import { NO_LOCATION_SERVICE, usePresence } from '../presence/presence.tsx';
import { FailureText, KeyboardScreen, OPButton, OPText, ScreenHeader } from '../ui/index.ts';
import styles from '../presence/Presence.module.css';

/** How many people share their location with the member; fetched once per token, failures ignored. */
function useSharedCount(token: string | null): number {
  const [count, setCount] = useState(0);
  const guard = useAnswerGuard(token);
  useEffect(() => {
    setCount(0);
    if (!token) return;
    const ticket = guard.take();
    fetchSharedLocations({ token })
      .then((items) => {
        if (ticket.apply()) setCount(items.length);
      })
      .catch(() => undefined);
  }, [token, guard]);
  return count;
}

function NearbyRow({ person }: { person: NearbyPerson }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const href = connectionHref(person.connectionId);
  const here = person.distanceBand === 'here';
  return (
    <PersonRow
      name={personName(person.identity, t)}
      imageUrl={person.identity?.imageUrl ?? null}
      seed={personSeed(person.identity, person.playerId)}
      size={44}
      onPress={href ? () => void navigate(href) : undefined}
      caption={
        <OPText variant="caption" tone="secondary">
          <OPText variant="caption" tone={here ? 'hero' : 'secondary'}>
            {here ? t('app.presence.rightHere') : t('app.presence.nearby')}
          </OPText>
          {person.connectionId ? null : ` · ${t('app.presence.fromCircle')}`}
        </OPText>
      }
    />
  );
}

export default function NearbyScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { token } = useAuth();
  const { selected } = useIdentity();
  const presence = usePresence();
  const sharedCount = useSharedCount(token);
  const [pulling, setPulling] = useState(false);
  const [switching, setSwitching] = useState(false);
  const findable = presence.enabledIdentity;
  const acting = findable ?? selected;

  // The desktop's pull to refresh: report where the member is, then look again.
  const pull = async () => {
    setPulling(true);
    try {
      await presence.reportNow('manual');
      await presence.refreshNearby();
    } finally {
      setPulling(false);
    }
  };

  const toggle = async (on: boolean) => {
    if (!acting || switching) return;
    setSwitching(true);
    try {
      await (on ? presence.enable(acting.id) : presence.disable(acting.id));
    } finally {
      setSwitching(false);
    }
  };

  return (
    <KeyboardScreen contentClassName={styles.content}>
      <ScreenHeader
        title={t('app.presence.aroundYou')}
        fallbackHref="/connections"
        action={<OPButton variant="ghost" compact label={t('app.presence.refresh')} loading={pulling || presence.refreshing} onPress={() => void pull()} />}
      />
      <RecentNotifications />
      {findable ? (
        <section className={styles.column}>
          {!presence.nearbyActive ? (
            // Without a location service no first position is coming; the card below says why.
            presence.error === NO_LOCATION_SERVICE ? null : (
              <OPText variant="caption" tone="secondary">
                {t('app.presence.waitingFirst')}
              </OPText>
            )
          ) : presence.nearby.length === 0 ? (
            <OPText variant="caption" tone="secondary">
              {t('app.presence.nobodyAround')}
            </OPText>
          ) : (
            presence.nearby.map((person) => <NearbyRow key={person.playerId} person={person} />)
          )}
        </section>
      ) : null}
      <section className={styles.card}>
        <SwitchRow
          label={t('app.presence.findableTitle')}
          hint={findable ? (findable.name !== '' ? t('app.presence.findableOn', { name: findable.name }) : t('app.presence.findableOnUnnamed')) : t('app.presence.findableOff')}
          on={findable !== null}
          disabled={selected === null || switching}
          onChange={(on) => void toggle(on)}
        />
        {findable && presence.permission === 'foreground' ? (
          <OPText variant="caption" tone="secondary">
            {t('app.presence.foregroundOnly')}
          </OPText>
        ) : null}
        {presence.permission === 'denied' ? (
          <OPText variant="caption" tone="accent">
            {t('app.presence.locationOff')}
          </OPText>
        ) : null}
        <FailureText text={presence.error ? storedErrorText(presence.error, t) : null} />
      </section>
      {findable && !isLocalIdentityId(findable.id) ? <NearbyOrvantance identityId={findable.id} /> : null}
      {sharedCount > 0 ? (
        <OPButton variant="secondary" label={t('app.presence.sharingWithYou', { count: sharedCount })} onPress={() => void navigate('/sharing')} />
      ) : null}
      <OPButton variant="secondary" label={t('app.presence.orvantateLocally')} onPress={() => void navigate('/orvantate')} />
      <OPText variant="caption" tone="secondary">
        {t('app.presence.privacy')}
      </OPText>
    </KeyboardScreen>
  );
}
