import { useCallback, useEffect, useRef, useState } from 'react';
import { isLinkGone, redeemLink, resolveLink, type LinkPreview } from '../../api/links.ts';
import { errorText, shortErrorText } from '../../api/request.ts';
import { useTranslation } from '../../i18n/index.ts';
import { clearPendingLink, savePendingLink } from '../../links/pendingLink.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';
import type { Identity } from '../../state/identity.tsx';
import { bumpSyncNow } from '../../platform/storage.ts';
import { actingIdentity, canActAs, joinedOf, redemptionFailureText, type Joined } from './invitation.ts';

export type InvitationView =
  | { phase: 'loading' }
  | { phase: 'gone' }
  /** The link could not be looked up (no connection, a stumbling backend); it may well be valid. */
  | { phase: 'unreachable'; error: string }
  | { phase: 'preview'; preview: LinkPreview }
  | { phase: 'done'; joined: Joined };

export interface InvitationInput {
  joinToken: string | null;
  /** The session's bearer token; null while signed out (or signed in without one). */
  sessionToken: string | null;
  identities: readonly Identity[];
  selected: Identity | null;
  /** Runs once a redemption has taken (the screen offers push delivery then); its failure is ignored. */
  onJoined?: () => unknown;
}

export interface Invitation {
  view: InvitationView;
  /** The identity a redemption acts as. */
  acting: Identity | null;
  choose(identityId: string): void;
  canRedeem: boolean;
  busy: boolean;
  error: string | null;
  redeem(): Promise<void>;
  /** Looks the link up again after it could not be reached. */
  retry(): void;
  /** Keeps the invitation for after sign-in ("Continue here"). */
  keep(): Promise<void>;
  /** Lets the invitation go for good ("Not now", "Close"). */
  forget(): Promise<void>;
}

/** The invitation screen's state: the link's preview, the identity to accept as, and the redemption. */
export function useInvitation({ joinToken, sessionToken, identities, selected, onJoined }: InvitationInput): Invitation {
  const { t } = useTranslation();
  const [view, setView] = useState<InvitationView>({ phase: 'loading' });
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  // Answers for a token the screen no longer shows, for a member no longer signed in (a
  // sign-out, another member), or after the screen has gone, are dropped.
  const redemptions = useAnswerGuard(joinToken, sessionToken);
  const mounted = useRef(true);
  const running = useRef(false);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  useEffect(() => {
    setView({ phase: 'loading' });
    setError(null);
    if (joinToken === null) {
      setView({ phase: 'gone' });
      return undefined;
    }
    let live = true;
    resolveLink(joinToken).then(
      (preview) => {
        if (live) setView({ phase: 'preview', preview });
      },
      (failure: unknown) => {
        if (!live) return;
        setView(isLinkGone(failure) ? { phase: 'gone' } : { phase: 'unreachable', error: errorText(failure, t) });
      },
    );
    return () => {
      live = false;
    };
    // The translation only words a failure; a locale change is no reason to look the link up again.
  }, [joinToken, attempt]);

  const acting = actingIdentity(chosenId, identities, selected);
  const canRedeem = view.phase === 'preview' && sessionToken !== null && canActAs(acting);

  const redeem = useCallback(async () => {
    if (running.current || view.phase !== 'preview' || joinToken === null || sessionToken === null || !canActAs(acting)) return;
    const { preview } = view;
    const ticket = redemptions.take();
    const still = () => ticket.live;
    running.current = true;
    setBusy(true);
    setError(null);
    try {
      const result = await redeemLink(sessionToken, joinToken, acting.id);
      // The backend has settled the link either way; offering it again would only fail again.
      await clearPendingLink(joinToken);
      if (!still()) return;
      if (result.status === 'failed') {
        setError(redemptionFailureText(result, t));
        return;
      }
      bumpSyncNow('connections', 'circles');
      // Offering push is a courtesy; the member has joined all the same.
      void Promise.resolve()
        .then(() => onJoined?.())
        .catch(() => undefined);
      setView({ phase: 'done', joined: joinedOf(result, preview) });
    } catch (failure) {
      if (still()) setError(shortErrorText(failure, t));
    } finally {
      running.current = false;
      if (mounted.current) setBusy(false);
    }
  }, [view, joinToken, sessionToken, acting, onJoined, t, redemptions]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  const keep = useCallback(async () => {
    if (joinToken !== null) await savePendingLink(joinToken);
  }, [joinToken]);
  const forget = useCallback(async () => {
    if (joinToken !== null) await clearPendingLink(joinToken);
  }, [joinToken]);

  return { view, acting, choose: setChosenId, canRedeem, busy, error, redeem, retry, keep, forget };
}
