import { useCallback, useEffect, useRef, useState } from 'react';
import { isNotFound } from '../api/apiError.ts';
import { fetchConnectionEncounters, type Connection, type ConnectionEncounters, type ConnectionSharing } from '../api/connections.ts';
import { actionErrorText } from '../api/errorText.ts';
import { fetchActiveMeets, type MeetRecord } from '../api/meet.ts';
import { useTranslation } from '../i18n/index.ts';
import { readAfterWrites, useAnswerGuard, WriteFence, type AnswerGuard } from '../state/answerGuard.ts';
import { useAuth } from '../state/auth.tsx';
import { useConnections } from './connections.tsx';

/** What one connection's screens hold, each value for the member and connection it was fetched for. */
interface Held<T> {
  forScope: string | null;
  value: T;
}

export interface ConnectionDetail {
  /** The list record with the fetched `tags` and `sharing`, else the fetched record, else null. */
  connection: Connection | null;
  /** The fetched record alone (the identity history needs its tags). */
  fetched: Connection | null;
  loadError: string | null;
  encounters: ConnectionEncounters | null;
  encountersError: string | null;
  activeMeet: MeetRecord | null;
  setActiveMeet(meet: MeetRecord): void;
  setSharing(sharing: ConnectionSharing): void;
  reloadEncounters(): Promise<void>;
  /** Fetches the record again (after a change the list may not hold, such as a block). */
  reload(): Promise<void>;
  /** Reset whenever the connection, the player or the token changes: late answers check it. */
  guard: AnswerGuard;
}

/** The list record is the one kept up to date; who stood where and the sharing come only with the single fetch. */
function withFetched({ tags: _tags, sharing: _sharing, ...listed }: Connection, fetched: Connection | null): Connection {
  return { ...listed, tags: fetched?.tags ?? null, ...(fetched?.sharing ? { sharing: fetched.sharing } : {}) };
}

/**
 * Loads one connection for its detail or history: the record (the one fetch whose failure
 * is the load error), and with `withMeetings` the first page of its encounters and the
 * member's active meet request with it. Answers for another connection, player or sign-in
 * session are dropped.
 */
export function useConnectionDetail(id: string, { withMeetings }: { withMeetings: boolean }): ConnectionDetail {
  const { t } = useTranslation();
  const { token, playerId } = useAuth();
  const store = useConnections();
  const { load } = store;
  // One guard per stream of answers, so the order of one never refuses another's.
  const guard = useAnswerGuard(id, playerId, token);
  // Another member signing in on this device sees nothing fetched for the one before.
  const scope = JSON.stringify([playerId, id]);
  const recordGuard = useAnswerGuard(id, playerId, token);
  const encountersGuard = useAnswerGuard(id, playerId, token);
  const meetGuard = useAnswerGuard(id, playerId, token);
  // A record asked for before a change of its sharing landed may hold the sharing before it:
  // it is asked for again rather than undo the change.
  const sharingFence = useRef(new WriteFence()).current;
  const [fetched, setFetched] = useState<Held<Connection | null>>({ forScope: null, value: null });
  const [loadError, setLoadError] = useState<Held<string | null>>({ forScope: null, value: null });
  const [encounters, setEncounters] = useState<Held<ConnectionEncounters | null>>({ forScope: null, value: null });
  const [encountersError, setEncountersError] = useState<Held<string | null>>({ forScope: null, value: null });
  const [activeMeet, setMeet] = useState<Held<MeetRecord | null>>({ forScope: null, value: null });

  const reloadEncounters = useCallback(async () => {
    if (!token || !withMeetings) return;
    const ticket = encountersGuard.take();
    try {
      const page = await fetchConnectionEncounters(token, id);
      if (!ticket.apply()) return;
      setEncounters({ forScope: scope, value: page });
      setEncountersError({ forScope: scope, value: null });
    } catch (error) {
      if (ticket.applicable) setEncountersError({ forScope: scope, value: actionErrorText(error, t) });
    }
  }, [token, id, scope, encountersGuard, t, withMeetings]);

  const reload = useCallback(async () => {
    const ticket = recordGuard.take();
    try {
      // Sharing changes are made on the record shown, which stands as they left it.
      const { answer: record, overtaken } = await readAfterWrites(sharingFence, () => load(id));
      if (overtaken || !ticket.apply()) return;
      setFetched({ forScope: scope, value: record });
      setLoadError({ forScope: scope, value: null });
    } catch (error) {
      if (!ticket.applicable) return;
      // A connection the backend no longer knows is gone (removed by the other side, say): a
      // copy fetched earlier must not stand for it.
      if (isNotFound(error)) setFetched({ forScope: scope, value: null });
      setLoadError({ forScope: scope, value: actionErrorText(error, t) });
    }
  }, [recordGuard, load, id, scope, t, sharingFence]);

  useEffect(() => {
    void reload();
    if (!withMeetings || !token) return;
    void reloadEncounters();
    const meetTicket = meetGuard.take();
    fetchActiveMeets({ token }).then(
      (meets) => {
        // A request made on the screen meanwhile is newer than what the lookup found.
        if (meetTicket.apply()) setMeet({ forScope: scope, value: meets.find((meet) => meet.connectionId === id) ?? null });
      },
      // Without the lookup the screen offers what it would without a request.
      () => undefined,
    );
  }, [id, scope, token, playerId, reload, withMeetings, reloadEncounters, meetGuard]);

  const own = <T,>(held: Held<T>, empty: T): T => (held.forScope === scope ? held.value : empty);
  const fetchedRecord = own(fetched, null);
  const listed = store.items.find((c) => c.id === id) ?? null;
  const connection = listed ? withFetched(listed, fetchedRecord) : fetchedRecord;

  const setSharing = useCallback(
    (sharing: ConnectionSharing) => {
      sharingFence.wrote();
      setFetched((held) => (held.forScope === scope && held.value ? { forScope: scope, value: { ...held.value, sharing } } : held));
    },
    [scope, sharingFence],
  );
  const setActiveMeet = useCallback(
    (meet: MeetRecord) => {
      if (meetGuard.take().apply()) setMeet({ forScope: scope, value: meet });
    },
    [scope, meetGuard],
  );

  return {
    connection,
    fetched: fetchedRecord,
    loadError: own(loadError, null),
    encounters: own(encounters, null),
    encountersError: own(encountersError, null),
    activeMeet: own(activeMeet, null),
    setActiveMeet,
    setSharing,
    reloadEncounters,
    reload,
    guard,
  };
}
