import { useCallback, useEffect, useRef, useState } from 'react';
import { fetchCombinedMembers, type CombinedMember, type CombinedType } from '../api/circles.ts';
import { errorText } from '../api/errorText.ts';
import { PAGE_SIZE } from '../state/playerList.ts';
import { useAnswerGuard, type AnswerTicket } from '../state/answerGuard.ts';

export interface CombinedMembers {
  /** Null until the first page is there. */
  items: CombinedMember[] | null;
  /**
   * The failure of the last page asked for: in place of the list while there is none, under the
   * rows when a further page failed; the next page that comes clears it.
   */
  error: string | null;
  hasMore: boolean;
  loadingMore: boolean;
  loadMore(): void;
}

/** A person is known by their player and identity together: one player may be there twice. */
export function personKey(member: Pick<CombinedMember, 'playerId' | 'identity'>): string {
  return `${member.playerId}\u0000${member.identity?.id ?? ''}`;
}

function appendPeople(items: CombinedMember[], page: CombinedMember[]): CombinedMember[] {
  const seen = new Set(items.map(personKey));
  const fresh = page.filter((member) => {
    const key = personKey(member);
    if (seen.has(key)) return false;
    seen.add(key);
    return true;
  });
  return fresh.length === 0 ? items : [...items, ...fresh];
}

interface Shown {
  items: CombinedMember[] | null;
  cursor: string | null;
  error: string | null;
}

const NOTHING: Shown = { items: null, cursor: null, error: null };

/**
 * The people of a combined group, a page at a time and one request at a time. A new token,
 * type or anchor starts the list again, and every answer asked for before is dropped.
 */
export function useCombinedMembers(token: string | null, type: CombinedType | (string & {}) | null, anchorId: string | null): CombinedMembers {
  const guard = useAnswerGuard(token, type, anchorId);
  const [shown, setShown] = useState<Shown>(NOTHING);
  const [loadingMore, setLoadingMore] = useState(false);
  const shownRef = useRef(shown);
  shownRef.current = shown;
  const inFlight = useRef<AnswerTicket | null>(null);

  const fetchPage = useCallback(
    (after: string | null) => {
      if (!token || !type) return null;
      const ticket = guard.take();
      inFlight.current = ticket;
      const answer = fetchCombinedMembers(token, {
        type,
        ...(anchorId ? { anchor: anchorId } : {}),
        ...(after ? { after } : {}),
        limit: PAGE_SIZE,
      });
      const settle = () => {
        if (inFlight.current === ticket) inFlight.current = null;
      };
      return { ticket, answer: answer.finally(settle) };
    },
    [guard, token, type, anchorId],
  );

  useEffect(() => {
    setShown(NOTHING);
    setLoadingMore(false);
    const timer = setTimeout(() => {
      const request = fetchPage(null);
      if (!request) return;
      request.answer.then(
        (page) => {
          if (request.ticket.apply()) setShown({ items: page.items, cursor: page.nextCursor, error: null });
        },
        (error: unknown) => {
          if (request.ticket.applicable) setShown({ ...NOTHING, error: errorText(error) });
        },
      );
    }, 0);
    return () => clearTimeout(timer);
  }, [fetchPage]);

  const loadMore = useCallback(() => {
    const { items, cursor } = shownRef.current;
    if (items === null || cursor === null || inFlight.current?.live) return;
    const request = fetchPage(cursor);
    if (!request) return;
    setLoadingMore(true);
    request.answer.then(
      (page) => {
        if (!request.ticket.apply()) return;
        setShown((current) =>
          current.items === null ? current : { ...current, items: appendPeople(current.items, page.items), cursor: page.nextCursor, error: null },
        );
      },
      // A further page that fails leaves the list as it is and says why nothing came; "Show
      // more" stays to try again.
      (error: unknown) => {
        if (request.ticket.applicable) setShown((current) => (current.items === null ? current : { ...current, error: errorText(error) }));
      },
    ).finally(() => {
      if (request.ticket.live) setLoadingMore(false);
    });
  }, [fetchPage]);

  return { items: shown.items, error: shown.error, hasMore: shown.items !== null && shown.cursor !== null, loadingMore, loadMore };
}
