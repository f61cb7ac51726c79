import { useEffect } from 'react';
import { useNavigate } from 'react-router';
import { pageLinkMemory, type LinkMemory } from './linkMemory.ts';
import { useDesktopDeepLinkToken } from './useJoinLinks.ts';

/**
 * While the member is signed in, an invitation link the desktop shell hands over opens at
 * once, on whatever screen the member is (the tabs, a connection, another invitation).
 * Signed out, nothing listens here: the link is kept as the pending link for after sign-in
 * (`keepDesktopLinks`). Shares the tab layout's memory, so one link never opens twice.
 */
export function useDesktopLinkOpening(signedIn: boolean, memory: LinkMemory = pageLinkMemory): void {
  const navigate = useNavigate();
  const token = useDesktopDeepLinkToken(signedIn);
  useEffect(() => {
    if (!signedIn || token === null || token === memory.last) return;
    memory.last = token;
    void navigate(`/join/${token}`);
  }, [signedIn, token, memory, navigate]);
}
