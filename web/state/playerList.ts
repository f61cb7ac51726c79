import { useCallback, useEffect, useMemo, useRef, useState } from 'react';
import { list, type Reader } from '../api/answer.ts';
import type { Page } from '../api/query.ts';
import { ApiError, OFFLINE_DEMO, storeErrorText } from '../api/request.ts';
import { AnswerGuard, liveToken, readAfterWrites, WriteFence, type AnswerTicket } from './answerGuard.ts';
import { createMemberCache, useSyncedRefresh, type SyncChannel } from '../platform/storage.ts';

/** Both social lists load this many records per page. */
export const PAGE_SIZE = 50;

export interface ListState<T> {
  /** The player this list belongs to; the list is shown only to that player. */
  forPlayer: string | null;
  ready: boolean;
  items: T[];
  nextCursor: string | null;
  refreshing: boolean;
  loadingMore: boolean;
  /** The server's message or an untranslated `errors.` key. */
  error: string | null;
}

export function initialListState<T>(): ListState<T> {
  return { forPlayer: null, ready: false, items: [], nextCursor: null, refreshing: false, loadingMore: false, error: null };
}

/**
 * The player an operation or a refresh started for, with the ticket its answer is applied
 * by: the answer changes nothing once that player is no longer signed in, or once their
 * sign-in session has ended (a log-out, a new token).
 */
export interface ListOwner {
  player: string;
  ticket: AnswerTicket;
}

/** What an operation starts with: its owner and the token it acts with. */
export interface ListSession extends ListOwner {
  token: string;
}

export interface PlayerListOptions<T> {
  /** Member cache name, stored as `op.<name>`. */
  cacheName: string;
  channel: SyncChannel;
  playerId: string | null;
  token: string | null;
  fetchPage(token: string, after: string | undefined): Promise<Page<T>>;
  /**
   * Reads one stored record by the shape an answer's record is read by: the cache may hold what
   * an earlier version kept. A record it cannot read is left out.
   */
  readRecord: Reader<T | null>;
  /** Runs after a refresh succeeded, for the player it started for (extra lists of a store). */
  onRefreshed?(owner: ListOwner, token: string): void;
}

export interface PlayerList<T> {
  /** What the member sees: the state while it belongs to the signed-in player, else the initial one. */
  view: ListState<T>;
  refresh(options?: { silent?: boolean }): Promise<void>;
  loadMore(): Promise<void>;
  /**
   * Applies a list change only while the list still belongs to its owner (the player an
   * operation started for, in the same sign-in session) and stores the new list in the
   * member cache.
   */
  change(owner: ListOwner, edit: (items: T[]) => T[]): void;
  /** The session an operation starts with; throws the not-signed-in error without one. */
  begin(): ListSession;
  /** Whether an answer for this owner may still change what the member sees. */
  owns(owner: ListOwner): boolean;
  clearError(): void;
}

export function notSignedInError(): ApiError {
  return new ApiError('client', 'Not signed in', { status: 401, code: 'not_authenticated' });
}

export function identityNotSyncedError(): ApiError {
  return new ApiError('client', 'Identity not synced', { code: 'identity_not_synced' });
}

/** A placeholder identity has not reached the backend; nothing may be written as it. */
export function isSyncedIdentityId(id: string | null | undefined): id is string {
  return typeof id === 'string' && id !== '' && !id.startsWith('local-');
}

export function canWriteAs(token: string | null, identityId: string | null | undefined): boolean {
  return Boolean(token) && isSyncedIdentityId(identityId);
}

/** The identity a write acts as; a missing or placeholder one is refused. */
export function requireWriteIdentity(identityId: string | null | undefined): string {
  if (!isSyncedIdentityId(identityId)) throw identityNotSyncedError();
  return identityId;
}

/** Appends the records of a further page that the list does not hold yet. */
export function appendNew<T extends { id: string }>(items: T[], page: T[]): T[] {
  const seen = new Set(items.map((item) => item.id));
  const fresh: T[] = [];
  for (const item of page) {
    if (seen.has(item.id)) continue;
    seen.add(item.id);
    fresh.push(item);
  }
  return fresh.length === 0 ? items : [...items, ...fresh];
}

/** Puts a record at the front, dropping any other copy of it. */
export function putFirst<T extends { id: string }>(items: T[], record: T): T[] {
  return [record, ...items.filter((item) => item.id !== record.id)];
}

/**
 * The per-player, paged, cached list that the connection and circle stores share. The list
 * of one player never shows to another: until the new player's cache has been applied the
 * view is the initial state, and every answer or change that arrives for a player who is no
 * longer the one signed in is dropped.
 */
export function usePlayerList<T extends { id: string }>(options: PlayerListOptions<T>): PlayerList<T> {
  const { cacheName, channel, playerId, token } = options;
  const cache = useMemo(() => createMemberCache<unknown>(cacheName), [cacheName]);
  const [state, setState] = useState<ListState<T>>(initialListState);
  // The newest state, readable at once: answers compare against it before React renders.
  const stateRef = useRef(state);
  const playerRef = useRef(playerId);
  const tokenRef = useRef(token);
  const optionsRef = useRef(options);
  playerRef.current = playerId;
  tokenRef.current = token;
  optionsRef.current = options;
  // Each refresh starts a new page sequence; `shown` is the ticket of the refresh whose first
  // page the list holds. An answer for an older sequence (a slow refresh, or a further page
  // asked for before the newer first page landed) would mix two sequences, so it is dropped.
  const guards = useRef<{ pages: AnswerGuard; calls: AnswerGuard; fence: WriteFence } | null>(null);
  guards.current ??= { pages: new AnswerGuard(), calls: new AnswerGuard(), fence: new WriteFence() };
  // A page asked for before a change of the list (an operation's answer) landed may show the
  // list as it stood before: it is asked for again rather than undo the change.
  const { pages, calls, fence } = guards.current;
  const shown = useRef<AnswerTicket | null>(null);

  const owns = useCallback(
    (owner: ListOwner): boolean => owner.ticket.live && playerRef.current === owner.player && stateRef.current.forPlayer === owner.player,
    [],
  );

  // Busy flags belong to the player alone: a refresh whose answer is dropped still ends.
  const update = useCallback(
    (owner: ListOwner, edit: (current: ListState<T>) => ListState<T>, flags = false): void => {
      const { player } = owner;
      if (flags ? playerRef.current !== player || stateRef.current.forPlayer !== player : !owns(owner)) return;
      const current = stateRef.current;
      const next = edit(current);
      if (next === current) return;
      stateRef.current = next;
      setState(next);
      // A failed write only costs the cache; the list on screen is right.
      if (next.items !== current.items) void cache.save(player, next.items).catch(() => undefined);
    },
    [cache, owns],
  );

  const refresh = useCallback(
    async ({ silent = false }: { silent?: boolean } = {}): Promise<void> => {
      const player = playerRef.current;
      const bearer = liveToken(tokenRef);
      if (!player || !bearer || OFFLINE_DEMO) return;
      const ticket = pages.take();
      const owner: ListOwner = { player, ticket };
      if (!silent) update(owner, (s) => ({ ...s, refreshing: true }));
      try {
        // The list is ready from its cache before its first refresh: when writes kept landing,
        // what they made stands until the next refresh.
        const { answer: page, overtaken } = await readAfterWrites(fence, () => optionsRef.current.fetchPage(bearer, undefined));
        if (overtaken || !owns(owner) || !ticket.apply()) return;
        shown.current = ticket;
        // Every page beyond the first goes: the list starts again from the newest.
        update(owner, (s) => ({ ...s, items: page.items, nextCursor: page.nextCursor, ready: true, error: null }));
        optionsRef.current.onRefreshed?.(owner, bearer);
      } catch (error) {
        if (ticket.applicable) update(owner, (s) => ({ ...s, error: storeErrorText(error) }));
      } finally {
        if (!silent) update(owner, (s) => ({ ...s, refreshing: false }), true);
      }
    },
    [update, owns, pages, fence],
  );

  const loadMore = useCallback(async (): Promise<void> => {
    const player = playerRef.current;
    const bearer = liveToken(tokenRef);
    const current = stateRef.current;
    if (!player || !bearer || current.forPlayer !== player) return;
    const cursor = current.nextCursor;
    if (cursor === null || current.loadingMore) return;
    const sequence = shown.current;
    const owner: ListOwner = { player, ticket: calls.take() };
    // A further page belongs to the first page it follows, and to nothing after it.
    const stillSequence = () => shown.current === sequence;
    update(owner, (s) => ({ ...s, loadingMore: true }));
    try {
      const { answer: page, overtaken } = await readAfterWrites(fence, () => optionsRef.current.fetchPage(bearer, cursor));
      if (overtaken || !stillSequence()) return;
      // The backend answers again: a failure told before (of a page or a refresh) is over.
      update(owner, (s) => ({ ...s, items: appendNew(s.items, page.items), nextCursor: page.nextCursor, error: null }));
    } catch (error) {
      if (stillSequence()) update(owner, (s) => ({ ...s, error: storeErrorText(error) }));
    } finally {
      update(owner, (s) => ({ ...s, loadingMore: false }), true);
    }
  }, [update, calls, fence]);

  useEffect(() => {
    if (playerId === null) return;
    let moved = false;
    void (async () => {
      let cached: unknown = null;
      try {
        cached = await cache.load(playerId);
      } catch {
        // An unreadable cache is no cache.
      }
      if (moved || playerRef.current !== playerId) return;
      const current = stateRef.current;
      if (!(current.forPlayer === playerId && current.ready)) {
        const items = list(optionsRef.current.readRecord)(cached);
        const next: ListState<T> = { ...initialListState<T>(), forPlayer: playerId, ready: true, items };
        stateRef.current = next;
        setState(next);
      }
      await refresh();
    })();
    return () => {
      moved = true;
    };
  }, [playerId, cache, refresh]);

  useSyncedRefresh(channel, () => refresh({ silent: true }), playerId !== null);

  const change = useCallback(
    (owner: ListOwner, edit: (items: T[]) => T[]) => {
      if (!owns(owner)) return;
      // Only an edit that changed the list is a write a read in flight must not undo.
      let changed = false;
      update(owner, (s) => {
        const items = edit(s.items);
        changed = items !== s.items;
        return changed ? { ...s, items } : s;
      });
      if (changed) fence.wrote();
    },
    [update, owns, fence],
  );

  const begin = useCallback((): ListSession => {
    const player = playerRef.current;
    const token = liveToken(tokenRef);
    if (!token || !player) throw notSignedInError();
    return { player, token, ticket: calls.take() };
  }, [calls]);

  const clearError = useCallback(() => {
    const player = playerRef.current;
    if (player) update({ player, ticket: calls.take() }, (s) => (s.error === null ? s : { ...s, error: null }));
  }, [update, calls]);

  const view = state.forPlayer !== null && state.forPlayer === playerId ? state : EMPTY_VIEW;
  return {
    view: view as ListState<T>,
    refresh,
    loadMore,
    change,
    begin,
    owns,
    clearError,
  };
}

const EMPTY_VIEW: ListState<never> = initialListState<never>();

export interface ListFields<T> {
  ready: boolean;
  items: T[];
  refreshing: boolean;
  loadingMore: boolean;
  hasMore: boolean;
  error: string | null;
}

/** The list part of a store's hook; with nobody signed in the empty list counts as ready. */
export function listFields<T>(view: ListState<T>, playerId: string | null): ListFields<T> {
  return {
    ready: playerId === null ? true : view.ready,
    items: view.items,
    refreshing: view.refreshing,
    loadingMore: view.loadingMore,
    hasMore: view.nextCursor !== null,
    error: view.error,
  };
}
