import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { deletePresence, fetchNearby, reportPresence, type NearbyPerson, type PresenceReason } from '../api/presence.ts';
import { failureOf } from '../api/errorText.ts';
import { storeErrorText } from '../api/request.ts';
import { LocationError, locationRefused, readPosition } from './geolocation.ts';
import { readAfterWrites, useAnswerGuard, WriteFence } from '../state/answerGuard.ts';
import { useAuth } from '../state/auth.tsx';
import { useIdentity } from '../state/identity.tsx';
import type { Identity } from '../state/identityState.ts';

/** `always` would allow background collection; this build never has it. */
export type LocationPermission = 'undetermined' | 'denied' | 'unsupported' | 'foreground' | 'always';

/** The background task a platform with background location would run; never started here. */
export const PRESENCE_TASK = 'op-presence';

export interface PresenceStore {
  /** The first findable identity; "findable nearby" is on exactly when there is one. */
  enabledIdentity: Identity | null;
  permission: LocationPermission;
  collecting: boolean;
  lastReport: unknown;
  nearby: readonly NearbyPerson[];
  nearbyActive: boolean;
  refreshing: boolean;
  /** A text key beginning `errors.`, a message from the server, or a local error's own text. */
  error: string | null;
  reportNow(reason?: PresenceReason): Promise<void>;
  refreshNearby(): Promise<void>;
  enable(identityId: string): Promise<boolean>;
  /** Resolves true once the identity is unfindable (and, for the last one, its position gone). */
  disable(identityId: string): Promise<boolean>;
}

/** The store's error while the computer has no location service to read a position from. */
export const NO_LOCATION_SERVICE = 'errors.locationUnavailable';

/** The key of a position that could not be read, by why. */
function locationErrorKey(error: LocationError): string {
  return error.problem === 'unavailable' || error.problem === 'unsupported' ? NO_LOCATION_SERVICE : 'errors.generic';
}

function reportErrorText(error: unknown): string {
  if (error instanceof LocationError) return locationErrorKey(error);
  return storeErrorText(error);
}

/** A local failure (such as "sign in again") keeps its own words; a backend one as for a report. */
function localErrorText(error: unknown): string {
  if (error instanceof LocationError) return locationErrorKey(error);
  return failureOf(error, { t: (key) => key, ownMessage: true }).text;
}

const PresenceContext = createContext<PresenceStore | null>(null);

export function PresenceProvider({ children }: { children?: ReactNode }) {
  const { status, token, playerId } = useAuth();
  const { identities, setProximity } = useIdentity();
  const [permission, setPermission] = useState<LocationPermission>('foreground');
  const [lastReport, setLastReport] = useState<unknown>(null);
  const [nearby, setNearby] = useState<readonly NearbyPerson[]>([]);
  const [nearbyActive, setNearbyActive] = useState(false);
  const [refreshing, setRefreshing] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const enabledIdentity = identities.find((identity) => identity.proximityEnabled === true) ?? null;

  // What one member was told about the people around them is never shown to the next one.
  const reportGuard = useAnswerGuard(playerId, token);
  const nearbyGuard = useAnswerGuard(playerId, token);
  const shownFor = useRef(playerId);
  useEffect(() => {
    if (shownFor.current === playerId) return;
    shownFor.current = playerId;
    setLastReport(null);
    setNearby([]);
    setNearbyActive(false);
    setRefreshing(false);
    setError(null);
  }, [playerId]);

  const live = useRef({ token, identities, permission });
  live.current = { token, identities, permission };

  // A position that could not be read stays said until one is read: a nearby answer
  // arriving after it says nothing about the device's location.
  const locationFailed = useRef(false);
  // Switching on reports by itself; the start-up report is only for a member findable already.
  const startedUp = useRef(false);
  // Raised when the last findable identity goes off: a position read before then is never sent.
  const switchedOff = useRef(0);
  // Reports on their way: the position is deleted only after they landed, or one that reached
  // the backend after the deletion would leave it holding the position of a member who is off.
  const sending = useRef(new Set<Promise<unknown>>());
  // A nearby answer asked for before a report or the deletion landed may say the search is on
  // when it is off, or the other way round: it is asked for again.
  const positionFence = useRef(new WriteFence()).current;

  const report = useCallback(
    async (reason: PresenceReason, quiet: boolean): Promise<void> => {
      const held = live.current.token;
      if (!held) return;
      const ticket = reportGuard.take();
      const offAt = switchedOff.current;
      try {
        const position = await readPosition('balanced');
        if (!ticket.live || offAt !== switchedOff.current) return;
        locationFailed.current = false;
        const sent = reportPresence({ token: held, ...position, source: 'Web', reason });
        sending.current.add(sent);
        let answer: Awaited<typeof sent>;
        try {
          answer = await sent;
        } finally {
          sending.current.delete(sent);
        }
        positionFence.wrote();
        if (offAt !== switchedOff.current || !ticket.apply()) return;
        setLastReport(answer);
        setError(null);
      } catch (failure) {
        if (!ticket.live) return;
        if (failure instanceof LocationError) locationFailed.current = true;
        if (failure instanceof LocationError && failure.problem === 'denied') {
          // The refusal has its own line under the switch.
          setPermission('denied');
          if (!quiet) setError(null);
          return;
        }
        if (!quiet) setError(reportErrorText(failure));
      }
    },
    [reportGuard, positionFence],
  );

  const refresh = useCallback(
    async (quiet: boolean): Promise<void> => {
      const held = live.current.token;
      if (!held) return;
      const ticket = nearbyGuard.take();
      setRefreshing(true);
      try {
        const { answer, overtaken } = await readAfterWrites(positionFence, () => fetchNearby({ token: held }));
        // Reports kept landing: the search stands as they left it.
        if (overtaken || !ticket.apply()) return;
        setNearby(answer.items);
        setNearbyActive(answer.active);
        if (!locationFailed.current) setError(null);
      } catch (failure) {
        if (ticket.applicable && !quiet) setError(storeErrorText(failure));
      } finally {
        // A fetch made stale by a change of member must not leave the spinner on.
        if (ticket.latest || !ticket.live) setRefreshing(false);
      }
    },
    [nearbyGuard, positionFence],
  );

  // Nothing is collected while nobody is findable, a pull to refresh included.
  const reportNow = useCallback(
    async (reason: PresenceReason = 'manual') => {
      if (!live.current.identities.some((identity) => identity.proximityEnabled === true)) return;
      await report(reason, false);
    },
    [report],
  );
  const refreshNearby = useCallback(() => refresh(false), [refresh]);

  const askPermission = useCallback(async (): Promise<LocationPermission> => {
    // The web view asks when the position is first read; a "no" it remembers is known now.
    if (typeof navigator === 'undefined' || !navigator.geolocation) return 'unsupported';
    return (await locationRefused()) ? 'denied' : 'foreground';
  }, []);

  const enable = useCallback(
    async (identityId: string): Promise<boolean> => {
      setError(null);
      startedUp.current = true;
      try {
        const answer = await askPermission();
        setPermission(answer);
        if (answer === 'denied' || answer === 'unsupported') return false;
        await setProximity(identityId, true);
      } catch (failure) {
        setError(localErrorText(failure));
        return false;
      }
      await report('open', false);
      await refresh(false);
      return true;
    },
    [askPermission, setProximity, report, refresh],
  );

  const disable = useCallback(
    async (identityId: string): Promise<boolean> => {
      setError(null);
      const { token: held, identities: current } = live.current;
      const othersFindable = current.some((identity) => identity.id !== identityId && identity.proximityEnabled === true);
      const ticket = nearbyGuard.take();
      if (!othersFindable) switchedOff.current += 1;
      try {
        // The position goes first: "off" must never be shown while the backend still holds it.
        if (!othersFindable && held) {
          await Promise.allSettled([...sending.current]);
          await deletePresence({ token: held });
          positionFence.wrote();
        }
        await setProximity(identityId, false);
      } catch (failure) {
        if (ticket.live) setError(localErrorText(failure));
        return false;
      }
      // An older nearby answer landing later must not bring the search back on.
      if (!othersFindable && ticket.apply()) {
        setNearby([]);
        setNearbyActive(false);
      }
      return true;
    },
    [nearbyGuard, setProximity, positionFence],
  );

  // Once per page load: the first time someone is signed in, findable, and allowed.
  const findable = enabledIdentity !== null;
  useEffect(() => {
    if (startedUp.current || status !== 'signedIn' || !token || !findable) return;
    if (permission === 'undetermined' || permission === 'denied' || permission === 'unsupported') return;
    startedUp.current = true;
    void report('open', true).then(() => refresh(true));
  }, [status, token, findable, permission, report, refresh]);

  const value = useMemo<PresenceStore>(
    () => ({
      enabledIdentity,
      permission,
      collecting: false,
      lastReport,
      nearby,
      nearbyActive,
      refreshing,
      error,
      reportNow,
      refreshNearby,
      enable,
      disable,
    }),
    [enabledIdentity, permission, lastReport, nearby, nearbyActive, refreshing, error, reportNow, refreshNearby, enable, disable],
  );
  return <PresenceContext.Provider value={value}>{children}</PresenceContext.Provider>;
}

export function usePresence(): PresenceStore {
  const store = useContext(PresenceContext);
  if (!store) throw new Error('usePresence must be used inside PresenceProvider');
  return store;
}
