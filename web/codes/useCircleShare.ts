import { useCallback, useState } from 'react';
import { issueLink } from '../api/links.ts';
import { actionErrorText } from '../api/request.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { isLocalIdentityId } from '../state/identityState.ts';
import { shareLink } from '../ui/index.ts';

export interface CircleShare {
  busy: boolean;
  /** Shown once the link was copied rather than shared. */
  copied: boolean;
  error: string | null;
  canShare: boolean;
  share(): void;
}

/** "Share a link to this circle": issues an invitation link as the identity and hands it on. */
export function useCircleShare(token: string | null, identityId: string | null, circle: { id: string; name: string } | null): CircleShare {
  const { t } = useTranslation();
  const [busy, setBusy] = useState(false);
  const [copied, setCopied] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const guard = useAnswerGuard(token, identityId, circle?.id ?? null);
  // A share asked for as another identity or circle is dropped (see the guard): what it left
  // on screen goes with it, or the button would wait for an answer that is never shown.
  const scope = `${token ?? ''}\n${identityId ?? ''}\n${circle?.id ?? ''}`;
  const [shownFor, setShownFor] = useState(scope);
  if (shownFor !== scope) {
    setShownFor(scope);
    setBusy(false);
    setCopied(false);
    setError(null);
  }
  const canShare = token !== null && identityId !== null && !isLocalIdentityId(identityId) && circle !== null && !busy;

  const share = useCallback(() => {
    if (!canShare || token === null || identityId === null || circle === null) return;
    const ticket = guard.take();
    setBusy(true);
    setCopied(false);
    setError(null);
    void (async () => {
      try {
        const { url } = await issueLink(token, { target: 'circle', identityId, circleId: circle.id });
        if (!ticket.live) return;
        const result = await shareLink({ url, title: circle.name, message: t('app.barcodes.shareCircleMessage', { name: circle.name, url }) });
        if (ticket.live) setCopied(result === 'copied');
      } catch (failure) {
        if (ticket.live) setError(actionErrorText(failure, t, false));
      } finally {
        if (ticket.latest) setBusy(false);
      }
    })();
  }, [canShare, token, identityId, circle, guard, t]);

  return { busy, copied, error, canShare, share };
}
