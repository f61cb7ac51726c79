import { useCallback, useEffect, useState } from 'react';
import { useNavigate } from 'react-router';
import { fetchSharedLocations, type SharedLocation } from '../api/presence.ts';
import { errorText } from '../api/request.ts';
import { useTranslation } from '../i18n/index.ts';
import { connectionHref } from '../notifications/routing.ts';
import { lastKnownPosition, type DevicePosition } from '../presence/geolocation.ts';
import { PeopleMap } from '../presence/maps.tsx';
import { PersonRow } from '../presence/PersonRow.tsx';
import { personName, personSeed } from '../presence/personWords.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useAuth } from '../state/auth.tsx';
import { useIdentity } from '../state/identity.tsx';
import { FailureText, KeyboardScreen, OPButton, OPText, ScreenHeader, useWindowSize } from '../ui/index.ts';
import styles from '../presence/Presence.module.css';

export const SHARING_REFRESH_MS = 30_000;

type Shown = { kind: 'none' } | { kind: 'list'; items: SharedLocation[] } | { kind: 'error'; text: string };

function levelWord(level: string, t: (key: string) => string): { text: string; hero: boolean } {
  if (level === 'Precise') return { text: t('app.sharing.exact'), hero: true };
  if (level === 'Approximate') return { text: t('app.sharing.rough'), hero: false };
  return { text: t('app.sharing.off'), hero: false };
}

export default function SharingScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { token } = useAuth();
  const { selected } = useIdentity();
  const { height } = useWindowSize();
  const [shown, setShown] = useState<Shown>({ kind: 'none' });
  const [me, setMe] = useState<DevicePosition | null>(null);
  const [loading, setLoading] = useState(false);
  const guard = useAnswerGuard(token);

  const load = useCallback(async () => {
    if (!token) return;
    const ticket = guard.take();
    setLoading(true);
    try {
      const items = await fetchSharedLocations({ token });
      if (ticket.apply()) setShown({ kind: 'list', items });
    } catch (error) {
      if (ticket.applicable) setShown({ kind: 'error', text: errorText(error, t) });
    } finally {
      if (ticket.latest || !ticket.live) setLoading(false);
    }
  }, [token, guard, t]);

  useEffect(() => {
    setShown({ kind: 'none' });
    void load();
    const timer = setInterval(() => void load(), SHARING_REFRESH_MS);
    return () => clearInterval(timer);
  }, [load]);

  // Only where the member allowed location already: never asks, never reports it.
  useEffect(() => {
    let live = true;
    void lastKnownPosition().then((position) => {
      if (live) setMe(position);
    });
    return () => {
      live = false;
    };
  }, []);

  return (
    <KeyboardScreen contentClassName={styles.content}>
      <ScreenHeader
        title={t('app.sharing.title')}
        fallbackHref="/nearby"
        action={<OPButton variant="ghost" compact label={t('app.presence.refresh')} loading={loading} onPress={() => void load()} />}
      />
      {shown.kind === 'error' ? (
        <FailureText text={shown.text} />
      ) : shown.kind === 'list' && shown.items.length === 0 ? (
        <OPText variant="caption" tone="secondary">
          {t('app.sharing.nobody')}
        </OPText>
      ) : shown.kind === 'list' ? (
        <>
          <PeopleMap me={me} meName={selected?.name ?? ''} people={shown.items} height={Math.round(Math.max(240, height * 0.42))} />
          <section className={styles.column}>
            {shown.items.map((item) => {
              const href = connectionHref(item.connectionId);
              const level = levelWord(item.level, t);
              return (
                <PersonRow
                  key={item.playerId}
                  name={personName(item.identity, t)}
                  imageUrl={item.identity?.imageUrl ?? null}
                  seed={personSeed(item.identity, item.playerId)}
                  size={44}
                  onPress={href ? () => void navigate(href) : undefined}
                  caption={
                    <OPText variant="caption" tone={level.hero ? 'hero' : 'secondary'}>
                      {level.text}
                    </OPText>
                  }
                />
              );
            })}
          </section>
        </>
      ) : null}
    </KeyboardScreen>
  );
}
