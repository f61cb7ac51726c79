import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { pathSegment } from '../api/request.ts';
import { loadPendingLink } from '../links/pendingLink.ts';
import { useDesktopDeepLinkToken, useJoinUrlToken, useJoiningCircle } from '../links/useJoinLinks.ts';

/** The last circle id or join token that the tabs opened: one memory for both. */
export interface LinkMemory {
  last: string | null;
}

// For the page's life: the tab layout unmounts whenever a screen outside the tabs opens
// (the invitation itself among them), and coming back must not open the same link again.
const pageMemory: LinkMemory = { last: null };

/**
 * Opens the screens that links ask for while the signed-in tabs are shown: the circle of
 * a `circle` address parameter, and the invitation of the latest desktop link, else of
 * the address, else of the pending link. The same value is never opened twice.
 */
export function useTabLinkRouting(memory: LinkMemory = pageMemory): void {
  const navigate = useNavigate();
  const circle = useJoiningCircle();
  const urlToken = useJoinUrlToken();
  const eventToken = useDesktopDeepLinkToken();

  useEffect(() => {
    if (circle === null || circle.id === memory.last) return;
    let address: string;
    try {
      address = `/circle/${pathSegment(circle.id)}`;
    } catch {
      return; // an id such as ".." names no circle screen
    }
    memory.last = circle.id;
    void navigate(address);
  }, [circle, memory, navigate]);

  useEffect(() => {
    let live = true;
    void (async () => {
      const token = eventToken ?? urlToken ?? (await loadPendingLink());
      // A run overtaken by a newer one opens nothing.
      if (!live || token === null || token === memory.last) return;
      memory.last = token;
      await navigate(`/join/${token}`);
    })().catch(() => undefined);
    return () => {
      live = false;
    };
  }, [eventToken, urlToken, memory, navigate]);
}
