import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  fetchHandshakes,
  issueBeacon,
  submitHandshake,
  type Handshake,
  type HandshakeResult,
  type SightingSource,
} from '../api/proximity.ts';
import { storeErrorText } from '../api/request.ts';
import { verifyBeacon, type BarcodeProblem } from '../codes/verify.ts';
import { peerList, withSighting, type Peer, type PeerRecord, type Sighting } from './peers.ts';
import { readQueue, withoutEntries, withResults, type QueuedHandshake } from './queue.ts';
import { createTransports, setTransportToken, type TransportSighting } from './transports.ts';
import { AnswerGuard } from '../state/answerGuard.ts';
import { useAuth } from '../state/auth.tsx';
import { useBarcodes } from '../codes/barcodes.tsx';
import { useConnections } from '../connections/connections.tsx';
import { useIdentity } from '../state/identity.tsx';
import { isLocalIdentityId } from '../state/identityState.ts';
import { classifySendFailure, useOfflineQueue, type OfflineQueueOptions } from '../state/offlineQueue.ts';
import { bumpSyncNow } from '../platform/storage.ts';

export type { QueuedHandshake } from './queue.ts';

export const SESSION_MS = 900_000;
export const BEACON_RENEW_MS = 720_000;
export const TICK_MS = 5_000;

export interface ProximityStore {
  active: boolean;
  /** When the session ends (ms), or null. */
  until: number | null;
  beacon: string | null;
  /** Names of the radio transports that are there; empty in this build. */
  transports: readonly string[];
  peers: readonly Peer[];
  handshakes: readonly Handshake[];
  /**
   * The last fetch of the handshakes failed (store form): `handshakes` is the list of an earlier
   * answer. The next answer clears it.
   */
  handshakesError: string | null;
  queue: readonly QueuedHandshake[];
  error: string | null;
  start(identityId?: string, circleId?: string | null): Promise<void>;
  stop(): void;
  /** Null when the sighting was taken, else what is wrong with the text. */
  addPeer(wire: string, source: SightingSource): Promise<BarcodeProblem | null>;
  orvantate(peer: Peer): Promise<HandshakeResult | null>;
  refreshHandshakes(): Promise<void>;
}

/**
 * A beacon as the screen shows it: one too long for any QR code would show as an empty box,
 * so it counts as a failed issue (a start fails, a renewal keeps the last beacon).
 */
async function issueShownBeacon(input: Parameters<typeof issueBeacon>[0]): Promise<string> {
  const beacon = await issueBeacon(input);
  // The QR coder comes with the proximity screen, not with the member's first screen.
  const { qrMatrix } = await import('../ui/qrMatrix.ts');
  if (qrMatrix(beacon) === null) throw new Error('The beacon is too long for a QR code');
  return beacon;
}

/** Unsent confirmations, each member's under a key of their own, like the scanned codes; one at a time. */
const HANDSHAKE_QUEUE = {
  cacheName: 'proximity-queue',
  read: readQueue,
  keyOf: (entry: QueuedHandshake) => entry.id,
  isWaiting: (entry: QueuedHandshake) => entry.result === null,
  batches: [
    {
      take: (waiting: readonly QueuedHandshake[]) => waiting.slice(0, 1),
      send: async (token: string, [entry]: QueuedHandshake[]) =>
        entry ? [await submitHandshake({ token, mine: entry.mine, theirs: entry.theirs, source: entry.source })] : [],
    },
  ],
  answered: withResults,
  refused: withoutEntries,
} satisfies Omit<OfflineQueueOptions<QueuedHandshake, HandshakeResult>, 'triggers'>;

const ProximityContext = createContext<ProximityStore | null>(null);

export function ProximityProvider({ children }: { children?: ReactNode }) {
  const { status, token, playerId } = useAuth();
  const { selected } = useIdentity();
  const { keys } = useBarcodes();
  const connections = useConnections();
  const transports = useRef(createTransports()).current;
  const available = useMemo(() => transports.filter((t) => t.available), [transports]);

  const [active, setActive] = useState(false);
  const [until, setUntil] = useState<number | null>(null);
  const [beacon, setBeacon] = useState<string | null>(null);
  const [records, setRecords] = useState<readonly PeerRecord[]>([]);
  const [tick, setTick] = useState(() => Date.now());
  const [handshakes, setHandshakes] = useState<readonly Handshake[]>([]);
  const [handshakesError, setHandshakesError] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);

  const live = useRef({ token, playerId, selected, keys, beacon, status });
  live.current = { token, playerId, selected, keys, beacon, status };
  const timers = useRef<{ end: ReturnType<typeof setTimeout> | null; renew: ReturnType<typeof setInterval> | null }>({ end: null, renew: null });
  const session = useRef<{ identityId: string; circleId: string | null; era: number } | null>(null);
  const sessionEra = useRef(0);
  const guards = useRef({ handshakes: new AnswerGuard() }).current;

  useEffect(() => {
    setTransportToken(token);
  }, [token]);

  useEffect(() => {
    guards.handshakes.reset();
    setHandshakes([]);
    setHandshakesError(null);
  }, [playerId, guards]);

  // ---- handshakes: the backend's list
  const refreshHandshakes = useCallback(async (): Promise<void> => {
    const held = live.current.token;
    if (!held) return;
    const ticket = guards.handshakes.take();
    try {
      const list = await fetchHandshakes({ token: held });
      if (!ticket.apply()) return;
      setHandshakes(list);
      setHandshakesError(null);
    } catch (failure) {
      // The old list stays, and the screen says it may be out of date.
      if (ticket.applicable) setHandshakesError(storeErrorText(failure));
    }
  }, [guards]);

  useEffect(() => {
    if (status === 'signedIn' && token) void refreshHandshakes();
  }, [status, token, refreshHandshakes]);

  // ---- the session
  const clearTimers = useCallback(() => {
    if (timers.current.end !== null) clearTimeout(timers.current.end);
    if (timers.current.renew !== null) clearInterval(timers.current.renew);
    timers.current = { end: null, renew: null };
  }, []);

  const stop = useCallback(() => {
    clearTimers();
    session.current = null;
    sessionEra.current += 1;
    for (const transport of available) void transport.stop().catch(() => undefined);
    setActive(false);
    setUntil(null);
    setBeacon(null);
    setRecords([]);
  }, [available, clearTimers]);

  const sight = useCallback(async (wire: string, sighting: Sighting): Promise<BarcodeProblem | null> => {
    const era = sessionEra.current;
    const verified = await verifyBeacon(wire, live.current.keys);
    if (!verified.ok) return verified.problem;
    if (verified.beacon.playerId === live.current.playerId) return 'malformed';
    // A sighting verified after the session ended belongs to no session.
    if (era !== sessionEra.current || session.current === null) return null;
    const now = Date.now();
    setRecords((current) => withSighting(current, verified.beacon, sighting, now));
    return null;
  }, []);

  const onTransportSighting = useCallback(
    (s: TransportSighting) => {
      void sight(s.wire, { source: s.source, rssi: s.rssi ?? null, lost: s.lost === true }).catch(() => undefined);
    },
    [sight],
  );

  const start = useCallback(
    async (identityId?: string, circleId: string | null = null): Promise<void> => {
      const { token: held, selected: chosen } = live.current;
      const identity = identityId ?? chosen?.id ?? null;
      if (!held || identity === null || isLocalIdentityId(identity)) {
        setError('errors.generic');
        return;
      }
      setError(null);
      stop();
      const era = sessionEra.current;
      let first: string;
      try {
        first = await issueShownBeacon({ token: held, identityId: identity, circleId });
      } catch (failure) {
        if (era === sessionEra.current) setError(storeErrorText(failure));
        return;
      }
      if (era !== sessionEra.current || live.current.token !== held) return;
      session.current = { identityId: identity, circleId, era };
      setBeacon(first);
      for (const transport of available) void transport.start(first, onTransportSighting).catch(() => undefined);
      setActive(true);
      setUntil(Date.now() + SESSION_MS);
      setTick(Date.now());
      timers.current.end = setTimeout(stop, SESSION_MS);
      timers.current.renew = setInterval(() => {
        const current = session.current;
        const token = live.current.token;
        if (!current || current.era !== era || !token) return;
        issueShownBeacon({ token, identityId: current.identityId, circleId: current.circleId })
          .then((renewed) => {
            if (session.current?.era !== era) return;
            setBeacon(renewed);
            for (const transport of available) void transport.update(renewed).catch(() => undefined);
          })
          .catch(() => undefined);
      }, BEACON_RENEW_MS);
    },
    [available, onTransportSighting, stop],
  );

  // A session shows one member's beacon: it ends with the sign-out, and never passes to
  // whoever signs in next on the device.
  useEffect(() => {
    if (status === 'signedOut' && session.current !== null) stop();
  }, [status, stop]);
  const sessionPlayer = useRef(playerId);
  useEffect(() => {
    if (sessionPlayer.current === playerId) return;
    sessionPlayer.current = playerId;
    if (session.current !== null) stop();
  }, [playerId, stop]);

  useEffect(() => () => clearTimers(), [clearTimers]);

  useEffect(() => {
    if (!active) return;
    const timer = setInterval(() => setTick(Date.now()), TICK_MS);
    return () => clearInterval(timer);
  }, [active]);

  const addPeer = useCallback((wire: string, source: SightingSource) => sight(wire, { source }), [sight]);

  // ---- confirmations: those given offline wait in the member's queue
  const queue = useOfflineQueue<QueuedHandshake, HandshakeResult>(playerId, token, {
    ...HANDSHAKE_QUEUE,
    // A refusal is shown once, and the person is free to be confirmed again.
    onRefused: (_sent, failure) => setError(storeErrorText(failure)),
    flushed: () => {
      bumpSyncNow('connections');
      void refreshHandshakes();
    },
    triggers: [connections.items],
  });
  const { owner: queueOwner, change: changeQueue, holdBack } = queue;

  const orvantate = useCallback(
    async (peer: Peer): Promise<HandshakeResult | null> => {
      const { beacon: mine, token: held } = live.current;
      // Whose queue the confirmation goes into, in this sign-in session: an answer that lands
      // after a log-out writes nothing back for the member who left.
      const owner = queueOwner();
      if (mine === null || owner === null) return null;
      const entry: QueuedHandshake = {
        id: `${peer.beacon.id}:${Date.now()}`,
        mine,
        theirs: peer.beacon.wire,
        source: peer.source,
        name: peer.beacon.name,
        otherPlayerId: peer.beacon.playerId,
        queuedAt: new Date().toISOString(),
        result: null,
      };
      if (!held) {
        changeQueue(owner, (items) => [entry, ...items]);
        return null;
      }
      try {
        const result = await submitHandshake({ token: held, mine, theirs: entry.theirs, source: entry.source });
        changeQueue(owner, (items) => [{ ...entry, result }, ...items]);
        if (live.current.playerId !== owner.player) return null;
        bumpSyncNow('connections');
        void refreshHandshakes();
        return result;
      } catch (failure) {
        const kind = classifySendFailure(failure);
        if (kind === 'refused') {
          if (live.current.playerId === owner.player) setError(storeErrorText(failure));
          return null;
        }
        // It did not get through: it waits with the others, and is not sent again at once.
        changeQueue(owner, (items) => [entry, ...items]);
        if (live.current.playerId === owner.player) holdBack([entry.id], kind);
        return null;
      }
    },
    [queueOwner, changeQueue, holdBack, refreshHandshakes],
  );

  const peers = useMemo(() => peerList(records, tick), [records, tick]);
  const transportNames = useMemo(() => available.map((t) => t.name), [available]);

  const value = useMemo<ProximityStore>(
    () => ({
      active,
      until,
      beacon,
      transports: transportNames,
      peers,
      handshakes,
      handshakesError,
      queue: queue.items,
      error,
      start,
      stop,
      addPeer,
      orvantate,
      refreshHandshakes,
    }),
    [active, until, beacon, transportNames, peers, handshakes, handshakesError, queue.items, error, start, stop, addPeer, orvantate, refreshHandshakes],
  );
  return <ProximityContext.Provider value={value}>{children}</ProximityContext.Provider>;
}

export function useProximity(): ProximityStore {
  const store = useContext(ProximityContext);
  if (!store) throw new Error('useProximity must be used inside ProximityProvider');
  return store;
}
