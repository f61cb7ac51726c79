import { useEffect, useState } from 'react';
import { storedErrorText } from '../api/request.ts';
import { CameraScanner } from '../codes/CameraScanner.tsx';
import { QrBox } from '../ui/QrBox.tsx';
import { problemText } from '../codes/scanTexts.ts';
import { useTranslation } from '../i18n/index.ts';
import { RecentNotifications, type RecentExtraRow } from '../notifications/RecentNotifications.tsx';
import { PersonRow } from '../presence/PersonRow.tsx';
import type { Peer } from '../proximity/peers.ts';
import { countdownText, handshakeOf, handshakeStatusText, sourceText } from '../proximity/words.ts';
import { useKeyedActions } from '../state/keyedActions.ts';
import { useIdentity } from '../state/identity.tsx';
import { canActAs } from '../state/identityState.ts';
import { useProximity } from '../proximity/proximity.tsx';
import { usePush } from '../state/push.tsx';
import { FailureText, KeyboardScreen, OPButton, OPText, ScreenHeader } from '../ui/index.ts';
import styles from '../orvantance/Orvantance.module.css';

const QR_SIZE = 220;

function useSecondClock(on: boolean): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!on) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), 1_000);
    return () => clearInterval(timer);
  }, [on]);
  return now;
}

function PeerRow({ peer, sending, onOrvantate }: { peer: Peer; sending: boolean; onOrvantate: () => void }) {
  const { t } = useTranslation();
  const proximity = useProximity();
  const handshake = handshakeOf(peer, proximity.handshakes, proximity.queue);
  const status = peer.gone ? t('app.orvantate.gone') : handshake ? handshakeStatusText(handshake.status, t) : sourceText(peer.source, t);
  const confirmed = !peer.gone && handshake?.status === 'confirmed';
  const name = peer.beacon.name || t('app.orvantate.member');
  return (
    <PersonRow
      name={name}
      imageUrl={peer.beacon.imageUrl}
      seed={peer.beacon.identityId}
      size={40}
      dimmed={peer.gone}
      caption={
        <OPText variant="caption" tone={confirmed ? 'hero' : 'secondary'}>
          {status}
        </OPText>
      }
      trailing={
        !handshake && !peer.gone ? <OPButton variant="primary" compact label={t('app.orvantate.orvantate')} loading={sending} disabled={sending} onPress={onOrvantate} /> : null
      }
    />
  );
}

const START = 'start';
const peerKey = (peer: Peer) => `peer:${peer.beacon.playerId}`;

export default function OrvantateScreen() {
  const { t } = useTranslation();
  const { selected } = useIdentity();
  const proximity = useProximity();
  const push = usePush();
  const now = useSecondClock(proximity.active);
  const [scanning, setScanning] = useState(false);
  const [scanProblem, setScanProblem] = useState<string | null>(null);
  // One call at a time: switching on, or confirming one person (keyed by their player).
  const actions = useKeyedActions();
  const starting = actions.isBusy(START);

  useEffect(() => {
    if (!proximity.active) {
      setScanning(false);
      setScanProblem(null);
    }
  }, [proximity.active]);

  const extra: RecentExtraRow[] = proximity.handshakes
    .filter((h) => h.status !== 'confirmed')
    .map((h) => ({
      key: h.handshakeId,
      title: h.name ?? t('app.orvantate.member'),
      body: handshakeStatusText(h.status, t),
      ...(h.connectionId ? { connectionId: h.connectionId } : {}),
    }));

  // The session's own failure first, else why the handshakes shown may be out of date.
  const failure = proximity.error ?? proximity.handshakesError;
  const errorLine = <FailureText text={failure ? storedErrorText(failure, t) : null} />;

  const onCode = async (text: string) => {
    const problem = await proximity.addPeer(text, 'ProximityCode');
    if (problem) {
      setScanProblem(problemText(problem, t));
    } else {
      setScanProblem(null);
      setScanning(false);
    }
  };

  const orvantate = async (peer: Peer) => {
    const run = await actions.run(peerKey(peer), () => proximity.orvantate(peer));
    if (run.ok) void push.ask().catch(() => undefined);
  };

  const start = () => void actions.run(START, () => proximity.start());

  return (
    <KeyboardScreen contentClassName={styles.content}>
      <ScreenHeader title={t('app.orvantate.title')} fallbackHref="/connections" />
      <RecentNotifications extra={extra} />
      {!proximity.active ? (
        <section className={styles.column}>
          <OPText>{t('app.orvantate.intro')}</OPText>
          <OPButton variant="primary" label={t('app.orvantate.switchOn')} loading={starting} disabled={starting || !canActAs(selected)} onPress={start} />
          {errorLine}
        </section>
      ) : (
        <>
          <section className={styles.column}>
            <OPText variant="eyebrow" tone="secondary">
              {t('app.orvantate.aroundYou')}
            </OPText>
            {proximity.peers.length === 0 ? (
              <OPText variant="caption" tone="secondary">
                {t('app.orvantate.nobody')}
              </OPText>
            ) : (
              proximity.peers.map((peer) => (
                <PeerRow key={peer.beacon.playerId} peer={peer} sending={actions.isBusy(peerKey(peer))} onOrvantate={() => void orvantate(peer)} />
              ))
            )}
            {errorLine}
          </section>
          <section className={styles.centredColumn}>
            <OPText variant="eyebrow" tone="secondary">
              {t('app.orvantate.yourCode')}
            </OPText>
            <QrBox value={proximity.beacon} size={QR_SIZE} loading={proximity.beacon === null} label={t('app.orvantate.yourCode')} />
            <OPText variant="caption" tone="secondary" center>
              {t('app.orvantate.codeCaption')}
            </OPText>
          </section>
          <section className={styles.column}>
            <OPText variant="eyebrow" tone="secondary">
              {t('app.orvantate.theirCode')}
            </OPText>
            {scanning ? (
              <CameraScanner onCode={(text) => void onCode(text)} />
            ) : (
              <OPButton variant="secondary" label={t('app.orvantate.scan')} onPress={() => setScanning(true)} />
            )}
            <FailureText text={scanProblem} />
          </section>
          <section className={styles.column}>
            <OPText variant="bodyStrong">{t('app.orvantate.onFor', { time: countdownText(proximity.until ?? now, now) })}</OPText>
            <OPText variant="caption" tone="secondary">
              {proximity.transports.length > 0 ? t('app.orvantate.listening', { list: proximity.transports.join(', ') }) : t('app.orvantate.codesOnly')}
            </OPText>
            <OPButton variant="ghost" label={t('app.orvantate.switchOff')} onPress={proximity.stop} />
          </section>
        </>
      )}
    </KeyboardScreen>
  );
}
