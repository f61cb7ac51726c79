import { useCallback, useEffect, useState } from 'react';
import { isLinkGone, redeemLink, resolveLink, type LinkPreview } from '../../api/links.ts';
import { errorText, shortErrorText } from '../../api/request.ts';
import { useTranslation } from '../../i18n/index.ts';
import { clearPendingLink, savePendingLink } from '../../links/pendingLink.ts';
import type { Identity } from '../../state/identity.tsx';
import { useKeyedActions } from '../../state/keyedActions.ts';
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

const REDEEM = 'redeem';

/** The invitation screen's state: the link's preview, the identity to accept as, and the redemption. */
export function useInvitation({ joinToken, sessionToken, identities, selected, onJoined }: InvitationInput): Invitation {
  const { t } = useTranslation();
  const [view, setView] = useState<InvitationView>({ phase: 'loading' });
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [attempt, setAttempt] = useState(0);
  // Answers for a token the screen no longer shows, for a member no longer signed in (a
  // sign-out, another member), or after the screen has gone, are dropped.
  const actions = useKeyedActions({ scope: [joinToken, sessionToken], errorText: (failure) => shortErrorText(failure, t) });
  const { clearError } = actions;

  useEffect(() => {
    setView({ phase: 'loading' });
    clearError(REDEEM);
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

  const { run, fail } = actions;
  const redeem = useCallback(async () => {
    if (view.phase !== 'preview' || joinToken === null || sessionToken === null || !canActAs(acting)) return;
    const { preview } = view;
    const done = await run(REDEEM, async () => {
      const result = await redeemLink(sessionToken, joinToken, acting.id);
      // The backend has settled the link either way; offering it again would only fail again.
      await clearPendingLink(joinToken);
      return result;
    });
    if (!done.ok) return;
    const result = done.value;
    if (result.status === 'failed') {
      fail(REDEEM, redemptionFailureText(result, t));
      return;
    }
    bumpSyncNow('connections', 'circles');
    // Offering push is a courtesy; the member has joined all the same.
    void Promise.resolve()
      .then(() => onJoined?.())
      .catch(() => undefined);
    setView({ phase: 'done', joined: joinedOf(result, preview) });
  }, [view, joinToken, sessionToken, acting, onJoined, t, run, fail]);

  const retry = useCallback(() => setAttempt((n) => n + 1), []);
  const keep = useCallback(async () => {
    if (joinToken !== null) await savePendingLink(joinToken);
  }, [joinToken]);
  const forget = useCallback(async () => {
    if (joinToken !== null) await clearPendingLink(joinToken);
  }, [joinToken]);

  return { view, acting, choose: setChosenId, canRedeem, busy: actions.isBusy(REDEEM), error: actions.errorOf(REDEEM), redeem, retry, keep, forget };
}
