import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { apiPath } from '../api/request.ts';
import { pageLinkMemory, type LinkMemory } from '../links/linkMemory.ts';
import { loadPendingLink } from '../links/pendingLink.ts';
import { useJoinUrlToken, useJoiningCircle } from '../links/useJoinLinks.ts';

export type { LinkMemory } from '../links/linkMemory.ts';

/**
 * Opens the screens that links ask for while the signed-in tabs are shown: the circle of
 * a `circle` address parameter, and the invitation of the address, else of the pending
 * link. The same value is never opened twice. (A desktop link the member is handed while
 * signed in opens wherever they are: `useDesktopLinkOpening`, with the same memory.)
 */
export function useTabLinkRouting(memory: LinkMemory = pageLinkMemory): void {
  const navigate = useNavigate();
  const circle = useJoiningCircle();
  const urlToken = useJoinUrlToken();

  useEffect(() => {
    if (circle === null || circle.id === memory.last) return;
    let address: string;
    try {
      address = apiPath`/circle/${circle.id}`;
    } catch {
      return; // an id such as ".." names no circle screen
    }
    memory.last = circle.id;
    void navigate(address);
  }, [circle, memory, navigate]);

  useEffect(() => {
    let live = true;
    void (async () => {
      const token = urlToken ?? (await loadPendingLink());
      // A run overtaken by a newer one opens nothing.
      if (!live || token === null || token === memory.last) return;
      memory.last = token;
      await navigate(apiPath`/join/${token}`);
    })().catch(() => undefined);
    return () => {
      live = false;
    };
  }, [urlToken, memory, navigate]);
}
