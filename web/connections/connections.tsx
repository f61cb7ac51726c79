import { createContext, useCallback, useContext, useMemo, type ReactNode } from 'react';
import {
  acceptConnection,
  blockConnection,
  fetchConnection,
  fetchConnections,
  readConnection,
  removeConnection,
  requestConnection,
  type Connection,
} from '../api/connections.ts';
import { isApiError } from '../api/apiError.ts';
import {
  canWriteAs,
  listFields,
  type ListFields,
  PAGE_SIZE,
  putFirst,
  requireWriteIdentity,
  usePlayerList,
} from '../state/playerList.ts';
import { useSocialSession } from '../state/socialSession.ts';

export interface ConnectionsStore extends ListFields<Connection> {
  /** A token and a selected identity that has reached the backend. */
  canWrite: boolean;
  refresh(options?: { silent?: boolean }): Promise<void>;
  loadMore(): Promise<void>;
  load(id: string): Promise<Connection>;
  request(targetPlayerId: string): Promise<Connection>;
  accept(id: string): Promise<Connection>;
  block(id: string): Promise<void>;
  remove(id: string): Promise<void>;
  clearError(): void;
}

const ConnectionsContext = createContext<ConnectionsStore | null>(null);

function fetchPage(token: string, after: string | undefined) {
  return fetchConnections(token, { limit: PAGE_SIZE, ...(after === undefined ? {} : { after }) });
}

// Who stood on which side at each event is the detail screen's business, not the list's.
function withoutTags({ tags: _tags, ...connection }: Connection): Connection {
  return connection;
}

export function ConnectionsProvider({ children }: { children?: ReactNode }) {
  const { playerId, token, selectedIdentityId } = useSocialSession();
  const list = usePlayerList<Connection>({ cacheName: 'connections', channel: 'connections', playerId, token, fetchPage, readRecord: readConnection });
  const { view, change, begin: session } = list;

  const upsertAs = useCallback(
    async (call: (token: string, identityId: string) => Promise<Connection>): Promise<Connection> => {
      const begun = session();
      const record = await call(begun.token, requireWriteIdentity(selectedIdentityId));
      change(begun, (items) => putFirst(items, withoutTags(record)));
      return record;
    },
    [session, selectedIdentityId, change],
  );

  // The record fetched on its own is the newer word: the list takes it (a block or a removal
  // by the other side reaches the list no other way until its next refresh).
  const load = useCallback(
    async (id: string) => {
      const begun = session();
      try {
        const record = await fetchConnection(begun.token, id);
        const kept = withoutTags(record);
        change(begun, (items) => {
          const listed = items.find((c) => c.id === id);
          return listed && JSON.stringify(listed) !== JSON.stringify(kept) ? items.map((c) => (c.id === id ? kept : c)) : items;
        });
        return record;
      } catch (error) {
        if (isApiError(error) && error.kind === 'client' && error.status === 404) {
          change(begun, (items) => (items.some((c) => c.id === id) ? items.filter((c) => c.id !== id) : items));
        }
        throw error;
      }
    },
    [session, change],
  );
  const request = useCallback(
    (targetPlayerId: string) => upsertAs((bearer, identityId) => requestConnection(bearer, targetPlayerId, identityId)),
    [upsertAs],
  );
  const accept = useCallback((id: string) => upsertAs((bearer, identityId) => acceptConnection(bearer, id, identityId)), [upsertAs]);

  const block = useCallback(
    async (id: string) => {
      const begun = session();
      await blockConnection(begun.token, id);
      const updatedUtc = new Date().toISOString();
      change(begun, (items) =>
        items.some((c) => c.id === id)
          ? items.map((c) => (c.id === id ? { ...c, status: 'Blocked', blockedByMe: true, updatedUtc } : c))
          : items,
      );
    },
    [session, change],
  );

  const remove = useCallback(
    async (id: string) => {
      const begun = session();
      await removeConnection(begun.token, id);
      change(begun, (items) => (items.some((c) => c.id === id) ? items.filter((c) => c.id !== id) : items));
    },
    [session, change],
  );

  const value = useMemo<ConnectionsStore>(
    () => ({
      ...listFields(view, playerId),
      canWrite: canWriteAs(token, selectedIdentityId),
      refresh: list.refresh,
      loadMore: list.loadMore,
      load,
      request,
      accept,
      block,
      remove,
      clearError: list.clearError,
    }),
    [playerId, view, token, selectedIdentityId, list.refresh, list.loadMore, list.clearError, load, request, accept, block, remove],
  );
  return <ConnectionsContext.Provider value={value}>{children}</ConnectionsContext.Provider>;
}

export function useConnections(): ConnectionsStore {
  const store = useContext(ConnectionsContext);
  if (!store) throw new Error('useConnections must be used inside ConnectionsProvider');
  return store;
}
