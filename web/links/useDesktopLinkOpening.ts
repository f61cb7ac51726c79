import { useEffect, useRef } from 'react';
import { useLocation, useNavigate } from 'react-router';
import { apiPath } from '../api/paths.ts';
import { pageLinkMemory, type LinkMemory } from './linkMemory.ts';
import { useDesktopJoinLink, type DesktopJoinLink } from './useJoinLinks.ts';

/**
 * While the member is signed in, an invitation link the desktop shell hands over opens at
 * once, on whatever screen the member is (the tabs, a connection, another invitation), also
 * when it is a link they let go of before and clicked again. Signed out, nothing listens
 * here: the link is kept as the pending link for after sign-in (`keepDesktopLinks`). Shares
 * the tab layout's memory, so the tabs do not open a link again that was opened here.
 */
export function useDesktopLinkOpening(signedIn: boolean, memory: LinkMemory = pageLinkMemory): void {
  const navigate = useNavigate();
  const { pathname } = useLocation();
  const at = useRef(pathname);
  at.current = pathname;
  const link = useDesktopJoinLink(signedIn);
  const opened = useRef<DesktopJoinLink | null>(null);
  useEffect(() => {
    if (!signedIn || link === null || link === opened.current) return;
    opened.current = link;
    memory.last = link.token;
    const address = apiPath`/join/${link.token}`;
    // Already on screen: a second entry would only have to be gone back through.
    if (at.current !== address) void navigate(address);
  }, [signedIn, link, memory, navigate]);
}

/** `useDesktopLinkOpening` as a component, for the root layout to place with the member's stores. */
export function DesktopLinkOpening({ signedIn }: { signedIn: boolean }): null {
  useDesktopLinkOpening(signedIn);
  return null;
}
