import { useEffect, useMemo, useState } from 'react';
import { useLocation } from 'react-router';
import { fetchCirclePreview, type CirclePreview } from '../api/circles.ts';
import { resolveLink, type LinkPreview } from '../api/links.ts';
import { isDesktopShell } from '../api/request.ts';
import { DEEP_LINK_EVENT, joinTokenOfEvent, takeDesktopLinks } from './desktopLinks.ts';
import { parseJoinToken, parseJoiningCircle } from './joinLinks.ts';
import { loadPendingLink } from './pendingLink.ts';

/** The page address as the parsers read it: this origin with the router's current path and query. */
function usePageAddress(): string {
  const { pathname, search } = useLocation();
  return `${window.location.origin}${pathname}${search}`;
}

/** The join token of the current page address, or null. */
export function useJoinUrlToken(): string | null {
  const address = usePageAddress();
  return useMemo(() => parseJoinToken(address), [address]);
}

/** The circle of the page address's `circle` parameter, or null. */
export function useJoiningCircle(): { id: string } | null {
  const address = usePageAddress();
  const id = useMemo(() => parseJoiningCircle(address)?.id ?? null, [address]);
  return useMemo(() => (id === null ? null : { id }), [id]);
}

/**
 * The token of the latest `op-deep-link` event that carried one; listens only inside the
 * desktop shell and only while mounted and `enabled` (the state starts over when it is
 * not). The same token twice leaves the state as it is.
 */
export function useDesktopDeepLinkToken(enabled = true): string | null {
  const [token, setToken] = useState<string | null>(null);
  useEffect(() => {
    if (!enabled) {
      setToken(null);
      return undefined;
    }
    if (!isDesktopShell() || typeof window === 'undefined') return undefined;
    const release = takeDesktopLinks();
    const onLink = (event: Event) => {
      const next = joinTokenOfEvent(event);
      if (next !== null) setToken(next);
    };
    window.addEventListener(DEEP_LINK_EVENT, onLink);
    return () => {
      window.removeEventListener(DEEP_LINK_EVENT, onLink);
      release();
    };
  }, [enabled]);
  return token;
}

/** The invitation a new member arrives with: the address token, else the stored one, with its preview. */
export function useJoiningLinkPreview(): { token: string | null; preview: LinkPreview | null } {
  const urlToken = useJoinUrlToken();
  const [stored, setStored] = useState<string | null>(null);
  const [resolved, setResolved] = useState<{ token: string; preview: LinkPreview } | null>(null);

  useEffect(() => {
    if (urlToken !== null) return undefined;
    let live = true;
    loadPendingLink().then(
      (token) => {
        if (live) setStored(token);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [urlToken]);

  const token = urlToken ?? stored;
  useEffect(() => {
    if (token === null) return undefined;
    let live = true;
    resolveLink(token).then(
      (preview) => {
        if (live) setResolved({ token, preview });
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [token]);

  return { token, preview: resolved !== null && resolved.token === token ? resolved.preview : null };
}

/** The circle of the page address with its preview, once that has arrived for this very circle. */
export function useJoiningCirclePreview(): { circle: { id: string } | null; preview: CirclePreview | null } {
  const circle = useJoiningCircle();
  const [preview, setPreview] = useState<CirclePreview | null>(null);
  useEffect(() => {
    if (circle === null) return undefined;
    let live = true;
    fetchCirclePreview(circle.id).then(
      (answer) => {
        if (live) setPreview(answer);
      },
      () => undefined,
    );
    return () => {
      live = false;
    };
  }, [circle]);
  return { circle, preview: circle !== null && preview?.id === circle.id ? preview : null };
}
