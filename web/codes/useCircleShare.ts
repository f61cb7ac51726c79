import { useCallback, useEffect, useRef, useState } from 'react';
import { issueLink } from '../api/links.ts';
import { actionErrorText } from '../api/request.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { isLocalIdentityId } from '../state/identityState.ts';
import { shareLink } from '../ui/index.ts';

export interface CircleShare {
  /** The link is being issued. */
  busy: boolean;
  /** Shown once the link was copied rather than shared. */
  copied: boolean;
  error: string | null;
  /** The issued link, shown when it could be neither shared nor copied, to be copied by hand. */
  unshared: string | null;
  canShare: boolean;
  share(): void;
}

interface Issued {
  scope: string;
  url: string | null;
  error: string | null;
}

/**
 * "Share a link to this circle". The web view lets a page write the clipboard only while it
 * handles the member's press, so the link is issued as soon as the identity and circle are
 * known, and the press hands it on at once. A link of another identity or circle is never
 * handed on; a failed issue is tried again by the next press.
 */
export function useCircleShare(token: string | null, identityId: string | null, circle: { id: string; name: string } | null): CircleShare {
  const { t } = useTranslation();
  const usable = token !== null && identityId !== null && !isLocalIdentityId(identityId) && circle !== null;
  const scope = usable ? JSON.stringify([token, identityId, circle.id]) : null;
  const [issued, setIssued] = useState<Issued | null>(null);
  const [issuing, setIssuing] = useState<string | null>(null);
  const [shared, setShared] = useState<{ scope: string; copied: boolean; error: string | null; unshared: string | null } | null>(null);
  const guard = useAnswerGuard(scope);
  // The locale only words a failure; a change of it is no reason to issue another link.
  const tRef = useRef(t);
  tRef.current = t;

  const issue = useCallback(() => {
    if (scope === null || token === null || identityId === null || circle === null) return;
    const ticket = guard.take();
    setIssuing(scope);
    issueLink(token, { target: 'circle', identityId, circleId: circle.id }).then(
      ({ url }) => {
        if (ticket.apply()) setIssued({ scope, url, error: null });
      },
      (failure: unknown) => {
        if (ticket.apply()) setIssued({ scope, url: null, error: actionErrorText(failure, tRef.current, false) });
      },
    ).finally(() => {
      if (ticket.latest) setIssuing(null);
    });
  }, [scope, token, identityId, circle?.id, guard]);

  useEffect(() => {
    if (scope === null) return undefined;
    const timer = setTimeout(issue, 0);
    return () => clearTimeout(timer);
  }, [scope, issue]);

  const own = issued !== null && issued.scope === scope ? issued : null;
  const busy = issuing !== null && issuing === scope;
  const link = own?.url ?? null;
  const name = circle?.name ?? '';

  const share = useCallback(() => {
    if (scope === null || busy) return;
    if (link === null) {
      issue();
      return;
    }
    setShared(null);
    const ticket = guard.take();
    // Called within the press: the first write to the clipboard happens before any await.
    shareLink({ url: link, title: name, message: t('app.barcodes.shareCircleMessage', { name, url: link }) }).then(
      (result) => {
        if (ticket.live) setShared({ scope, copied: result === 'copied', error: null, unshared: null });
      },
      // Neither a share sheet nor the clipboard took it: the link stays on screen to copy by hand.
      () => {
        if (ticket.live) setShared({ scope, copied: false, error: t('app.barcodes.shareUnavailable'), unshared: link });
      },
    );
  }, [scope, busy, link, issue, guard, name, t]);

  const outcome = shared !== null && shared.scope === scope ? shared : null;
  return {
    busy,
    copied: outcome?.copied ?? false,
    error: outcome?.error ?? own?.error ?? null,
    unshared: outcome?.unshared ?? null,
    // Until the first link has answered there is nothing to hand on; after a failure the press asks again.
    canShare: usable && !busy && own !== null,
    share,
  };
}
