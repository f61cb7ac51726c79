import { createContext, useCallback, useContext, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  addCircleMember,
  confirmLocationJoin,
  createCircle,
  deleteCircle,
  dismissLocationJoin,
  fetchCircle,
  fetchCircleMembers,
  fetchCirclePreview,
  fetchCircles,
  fetchCombinedCircles,
  fetchSuggestedCircles,
  joinCircle,
  leaveCircle,
  readCircle,
  removeCircleMember,
  setCircleIdentity,
  setCircleMemberRole,
  setCircleNotifications,
  setCircleSharing,
  updateCircle,
  type Circle,
  type CircleFields,
  type CircleMember,
  type CirclePreview,
  type CircleRole,
  type CircleSharingChange,
  type CombinedGroup,
  type LocationSuggestion,
} from '../api/circles.ts';
import { isApiError } from '../api/apiError.ts';
import type { Page } from '../api/query.ts';
import { storeErrorText } from '../api/request.ts';
import {
  canWriteAs,
  listFields,
  type ListFields,
  PAGE_SIZE,
  putFirst,
  requireWriteIdentity,
  usePlayerList,
  type ListOwner,
  type ListSession,
} from '../state/playerList.ts';
import { isMember } from './circleModel.ts';
import { AnswerGuard, OverlappingCalls } from '../state/answerGuard.ts';
import { useSocialSession } from '../state/socialSession.ts';
import { useStableFields } from '../state/stableFields.ts';

export interface CirclesStore extends ListFields<Circle> {
  canWrite: boolean;
  /** The selected identity's id while it may write, else null. */
  defaultIdentityId: string | null;
  suggested: LocationSuggestion[];
  combined: CombinedGroup[];
  /**
   * Whether `combined` is the backend's word: true once the groups have been fetched for this
   * player (and when nobody is signed in); until then an absent group may still arrive.
   */
  combinedReady: boolean;
  /**
   * The last fetch of the combined groups failed (store form): the groups shown, if any, are
   * those of an earlier answer. The next answer clears it.
   */
  combinedError: string | null;
  /** The last fetch of the location-join suggestions failed (store form), as `combinedError`. */
  suggestedError: string | null;
  /** Circles shown inside a combined group (anchors are not). */
  absorbedIds: ReadonlySet<string>;
  refresh(options?: { silent?: boolean }): Promise<void>;
  loadMore(): Promise<void>;
  load(id: string): Promise<Circle>;
  preview(id: string): Promise<CirclePreview>;
  members(id: string, cursor: string | null): Promise<Page<CircleMember>>;
  create(fields: CircleFields, identityId?: string | null): Promise<Circle>;
  update(id: string, changes: CircleFields): Promise<Circle>;
  join(id: string, identityId?: string | null): Promise<Circle>;
  setIdentity(id: string, identityId?: string | null): Promise<Circle>;
  setNotifications(id: string, messages: boolean, calls: boolean): Promise<Circle>;
  setSharing(id: string, changes: CircleSharingChange): Promise<Circle>;
  confirmLocation(id: string, identityId?: string | null): Promise<Circle>;
  leave(id: string): Promise<void>;
  remove(id: string): Promise<void>;
  addMember(id: string, playerId: string, role?: CircleRole | null): Promise<CircleMember>;
  removeMember(id: string, playerId: string): Promise<void>;
  setRole(id: string, playerId: string, role: CircleRole): Promise<CircleMember>;
  dismissLocation(id: string): Promise<void>;
  clearError(): void;
}

interface Extras {
  forPlayer: string | null;
  suggested: LocationSuggestion[];
  combined: CombinedGroup[];
  combinedFetched: boolean;
  combinedError: string | null;
  suggestedError: string | null;
}

const NO_EXTRAS: Extras = { forPlayer: null, suggested: [], combined: [], combinedFetched: false, combinedError: null, suggestedError: null };
const NO_IDS: ReadonlySet<string> = new Set();

const CirclesContext = createContext<CirclesStore | null>(null);

function fetchPage(token: string, after: string | undefined) {
  return fetchCircles(token, { limit: PAGE_SIZE, ...(after === undefined ? {} : { after }) });
}

/** The returned circle replaces its old copy; one the member is no longer in leaves the list. */
export function upsertCircle(items: Circle[], circle: Circle): Circle[] {
  return isMember(circle) ? putFirst(items, circle) : items.filter((c) => c.id !== circle.id);
}

function withoutCircle(items: Circle[], id: string): Circle[] {
  return items.some((c) => c.id === id) ? items.filter((c) => c.id !== id) : items;
}

function countMembers(items: Circle[], id: string, delta: number): Circle[] {
  if (!items.some((c) => c.id === id)) return items;
  return items.map((c) => (c.id === id ? { ...c, memberCount: Math.max(0, (c.memberCount ?? 0) + delta) } : c));
}

// A suggestion stands for its circle: one circle suggested twice would show two cards that join,
// dismiss and leave as one.
function eachCircleOnce(suggested: LocationSuggestion[]): LocationSuggestion[] {
  return suggested.filter((suggestion, i) => suggested.findIndex((other) => other.circle.id === suggestion.circle.id) === i);
}

export function CirclesProvider({ children }: { children?: ReactNode }) {
  const { playerId, token, selectedIdentityId } = useSocialSession();
  const [extras, setExtras] = useState<Extras>(NO_EXTRAS);
  const playerRef = useRef(playerId);
  playerRef.current = playerId;

  // The extra lists follow the list's rule: they belong to one player, in one sign-in
  // session, and answers for any other are dropped.
  const stillOwner = (owner: ListOwner) => owner.ticket.live && playerRef.current === owner.player;
  const applyExtras = useCallback((owner: ListOwner, next: Partial<Omit<Extras, 'forPlayer'>>) => {
    if (!stillOwner(owner)) return;
    const { player } = owner;
    setExtras((current) => ({ ...(current.forPlayer === player ? current : { ...NO_EXTRAS, forPlayer: player }), ...next }));
  }, []);

  // The groups and the suggestions are asked for again after every change of the circles: an
  // answer to an older request (sent before the change landed) never replaces that of a newer
  // one, and a failure keeps what there is and is told until an answer comes.
  const combinedOrder = useRef(new AnswerGuard()).current;
  const suggestedOrder = useRef(new AnswerGuard()).current;
  const refetchExtra = useCallback(
    <T,>(owner: ListOwner, order: AnswerGuard, call: Promise<T>, shown: (answer: T) => Partial<Extras>, failed: (text: string) => Partial<Extras>) => {
      const ticket = order.take();
      void call.then(
        (answer) => {
          if (ticket.apply()) applyExtras(owner, shown(answer));
        },
        (error: unknown) => {
          if (ticket.applicable) applyExtras(owner, failed(storeErrorText(error)));
        },
      );
    },
    [applyExtras],
  );
  const refetchCombined = useCallback(
    (owner: ListOwner, bearer: string) =>
      refetchExtra(
        owner,
        combinedOrder,
        fetchCombinedCircles(bearer),
        (combined) => ({ combined, combinedFetched: true, combinedError: null }),
        (text) => ({ combinedError: text }),
      ),
    [refetchExtra, combinedOrder],
  );

  const list = usePlayerList<Circle>({
    cacheName: 'circles',
    channel: 'circles',
    playerId,
    token,
    fetchPage,
    readRecord: readCircle,
    onRefreshed: (owner, bearer) => {
      refetchExtra(
        owner,
        suggestedOrder,
        fetchSuggestedCircles(bearer),
        (suggested) => ({ suggested: eachCircleOnce(suggested), suggestedError: null }),
        (text) => ({ suggestedError: text }),
      );
      refetchCombined(owner, bearer);
    },
  });
  const { view, change, begin: session } = list;

  // When each circle was last left or deleted here, on one counter with the changes begun: a
  // change that began before the member went answers with the circle as it stood, role and all.
  const actionCount = useRef(0);
  const departedAt = useRef(new Map<string, number>());

  // Changes of one circle that overlapped may be answered in another order than the backend
  // took them in (each answer is the whole circle): once the last has answered, it is read again.
  const crossing = useRef(new OverlappingCalls<string>()).current;
  const readAgain = useCallback(
    async (begun: ListSession, id: string): Promise<void> => {
      const startedAt = ++actionCount.current;
      crossing.sent(id);
      try {
        const circle = await fetchCircle(begun.token, id);
        if ((departedAt.current.get(id) ?? 0) > startedAt) return;
        change(begun, (items) => upsertCircle(items, circle));
      } catch {
        // The answers shown stand.
      } finally {
        if (crossing.settled(id)) void readAgain(begun, id);
      }
    },
    [change, crossing],
  );

  const upsertWith = useCallback(
    async (call: (token: string) => Promise<Circle>, id?: string): Promise<Circle> => {
      const begun = session();
      const startedAt = ++actionCount.current;
      if (id !== undefined) crossing.sent(id);
      try {
        const circle = await call(begun.token);
        if ((departedAt.current.get(circle.id) ?? 0) > startedAt) return circle;
        change(begun, (items) => upsertCircle(items, circle));
        refetchCombined(begun, begun.token);
        return circle;
      } finally {
        if (id !== undefined && crossing.settled(id)) void readAgain(begun, id);
      }
    },
    [session, change, refetchCombined, crossing, readAgain],
  );

  // The identity given, else the selected one; a placeholder never acts.
  const actingAs = useCallback(
    (identityId: string | null | undefined) => requireWriteIdentity(identityId ?? selectedIdentityId),
    [selectedIdentityId],
  );

  const asIdentity = useCallback(
    (identityId: string | null | undefined, call: (token: string, identityId: string) => Promise<Circle>, id?: string) =>
      upsertWith((bearer) => call(bearer, actingAs(identityId)), id),
    [upsertWith, actingAs],
  );

  // The circle fetched on its own is the newer word: a listed copy takes it in place, and one
  // the member is no longer in (or that is gone) leaves the list.
  const load = useCallback(
    async (id: string) => {
      const begun = session();
      try {
        const circle = await fetchCircle(begun.token, id);
        change(begun, (items) => {
          const listed = items.find((c) => c.id === id);
          if (!listed || JSON.stringify(listed) === JSON.stringify(circle)) return items;
          return isMember(circle) ? items.map((c) => (c.id === id ? circle : c)) : withoutCircle(items, id);
        });
        return circle;
      } catch (error) {
        if (isApiError(error) && error.kind === 'client' && error.status === 404) change(begun, (items) => withoutCircle(items, id));
        throw error;
      }
    },
    [session, change],
  );
  const preview = useCallback((id: string) => fetchCirclePreview(id), []);
  const members = useCallback(
    async (id: string, cursor: string | null) =>
      fetchCircleMembers(session().token, id, { limit: PAGE_SIZE, ...(cursor === null ? {} : { after: cursor }) }),
    [session],
  );

  const create = useCallback(
    (fields: CircleFields, identityId?: string | null) => asIdentity(identityId, (bearer, who) => createCircle(bearer, fields, who)),
    [asIdentity],
  );
  const join = useCallback(
    (id: string, identityId?: string | null) => asIdentity(identityId, (bearer, who) => joinCircle(bearer, id, who), id),
    [asIdentity],
  );
  const setIdentity = useCallback(
    (id: string, identityId?: string | null) => asIdentity(identityId, (bearer, who) => setCircleIdentity(bearer, id, who), id),
    [asIdentity],
  );
  const update = useCallback((id: string, changes: CircleFields) => upsertWith((bearer) => updateCircle(bearer, id, changes), id), [upsertWith]);
  const setNotifications = useCallback(
    (id: string, messages: boolean, calls: boolean) => upsertWith((bearer) => setCircleNotifications(bearer, id, messages, calls), id),
    [upsertWith],
  );
  const setSharing = useCallback(
    (id: string, changes: CircleSharingChange) => upsertWith((bearer) => setCircleSharing(bearer, id, changes), id),
    [upsertWith],
  );

  const dropSuggestion = useCallback(
    (owner: ListOwner, id: string) => {
      if (!stillOwner(owner)) return;
      const { player } = owner;
      setExtras((current) =>
        current.forPlayer === player ? { ...current, suggested: current.suggested.filter((s) => s.circle.id !== id) } : current,
      );
    },
    [],
  );

  const confirmLocation = useCallback(
    async (id: string, identityId?: string | null) => {
      const begun = session();
      const circle = await asIdentity(identityId, (bearer, who) => confirmLocationJoin(bearer, id, who), id);
      dropSuggestion(begun, id);
      return circle;
    },
    [session, asIdentity, dropSuggestion],
  );

  const dismissLocation = useCallback(
    async (id: string) => {
      const begun = session();
      await dismissLocationJoin(begun.token, id);
      dropSuggestion(begun, id);
    },
    [session, dropSuggestion],
  );

  const leaveWith = useCallback(
    async (id: string, call: (token: string, id: string) => Promise<void>) => {
      const begun = session();
      await call(begun.token, id);
      departedAt.current.set(id, ++actionCount.current);
      change(begun, (items) => withoutCircle(items, id));
      refetchCombined(begun, begun.token);
    },
    [session, change, refetchCombined],
  );
  const leave = useCallback((id: string) => leaveWith(id, leaveCircle), [leaveWith]);
  const remove = useCallback((id: string) => leaveWith(id, deleteCircle), [leaveWith]);

  const addMember = useCallback(
    async (id: string, memberId: string, role?: CircleRole | null) => {
      const begun = session();
      const member = await addCircleMember(begun.token, id, memberId, role);
      change(begun, (items) => countMembers(items, id, 1));
      return member;
    },
    [session, change],
  );
  const removeMember = useCallback(
    async (id: string, memberId: string) => {
      const begun = session();
      await removeCircleMember(begun.token, id, memberId);
      change(begun, (items) => countMembers(items, id, -1));
    },
    [session, change],
  );
  const setRole = useCallback(
    async (id: string, memberId: string, role: CircleRole) => setCircleMemberRole(session().token, id, memberId, role),
    [session],
  );

  const shownExtras = extras.forPlayer !== null && extras.forPlayer === playerId ? extras : NO_EXTRAS;
  const absorbedIds = useMemo(() => {
    if (shownExtras.combined.length === 0) return NO_IDS;
    return new Set(shownExtras.combined.flatMap((group) => group.circles.map((c) => c.id)));
  }, [shownExtras.combined]);

  const canWrite = canWriteAs(token, selectedIdentityId);
  const actions = useStableFields({
    refresh: list.refresh,
    loadMore: list.loadMore,
    load,
    preview,
    members,
    create,
    update,
    join,
    setIdentity,
    setNotifications,
    setSharing,
    confirmLocation,
    leave,
    remove,
    addMember,
    removeMember,
    setRole,
    dismissLocation,
    clearError: list.clearError,
  });
  const value = useMemo<CirclesStore>(
    () => ({
      ...listFields(view, playerId),
      canWrite,
      defaultIdentityId: canWrite ? selectedIdentityId : null,
      suggested: shownExtras.suggested,
      combined: shownExtras.combined,
      combinedReady: playerId === null || shownExtras.combinedFetched,
      combinedError: shownExtras.combinedError,
      suggestedError: shownExtras.suggestedError,
      absorbedIds,
      ...actions,
    }),
    [playerId, view, canWrite, selectedIdentityId, shownExtras, absorbedIds, actions],
  );
  return <CirclesContext.Provider value={value}>{children}</CirclesContext.Provider>;
}

export function useCircles(): CirclesStore {
  const store = useContext(CirclesContext);
  if (!store) throw new Error('useCircles must be used inside CirclesProvider');
  return store;
}
