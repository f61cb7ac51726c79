import { useCallback, useEffect, useRef, useState } from 'react';
import type { IssuedBarcode } from '../api/barcodes.ts';
import { actionErrorText } from '../api/request.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useBarcodes } from './barcodes.tsx';
import { isLocalIdentityId } from '../state/identityState.ts';
import { qrMatrix } from '../ui/qrMatrix.ts';

export interface ShownCode {
  /** The last code issued for this identity and circle. */
  code: IssuedBarcode | null;
  issuing: boolean;
  error: string | null;
  /** Issues a fresh code ("New code"); nothing for a placeholder identity. */
  renew(): void;
}

/**
 * The code the show screen displays: issued on the next turn whenever the identity or the
 * circle changes, and again on demand. A code belongs to one identity and circle: it is not
 * shown once the member has picked another, and answers for an earlier pick are dropped.
 */
export function useShownCode(identityId: string | null, circleId: string | null): ShownCode {
  const { t } = useTranslation();
  const { issue } = useBarcodes();
  const [code, setCode] = useState<IssuedBarcode | null>(null);
  const [issuing, setIssuing] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const guard = useAnswerGuard(identityId, circleId);
  // The locale only words a failure; a change of it is no reason to issue a new code.
  const tRef = useRef(t);
  tRef.current = t;
  const usable = identityId !== null && !isLocalIdentityId(identityId);

  const run = useCallback(() => {
    if (identityId === null || isLocalIdentityId(identityId)) return;
    const ticket = guard.take();
    setIssuing(true);
    issue(circleId === null ? 'identity' : 'circle', identityId, circleId).then(
      (issued) => {
        if (!ticket.apply()) return;
        // A code too long for any QR code would show as an empty box under a valid date.
        if (qrMatrix(issued.payload) === null) {
          setError(tRef.current('errors.generic'));
          return;
        }
        setCode(issued);
        setError(null);
      },
      (failure: unknown) => {
        // The code on screen stays; the failure shows under it.
        if (ticket.latest) setError(actionErrorText(failure, tRef.current, false));
      },
    ).finally(() => {
      if (ticket.latest) setIssuing(false);
    });
  }, [guard, issue, identityId, circleId]);

  useEffect(() => {
    setCode(null);
    setIssuing(false);
    setError(identityId !== null && isLocalIdentityId(identityId) ? tRef.current('app.identity.notSynced') : null);
    if (identityId === null || isLocalIdentityId(identityId)) return undefined;
    const timer = setTimeout(run, 0);
    return () => clearTimeout(timer);
  }, [identityId, circleId, run]);

  const renew = useCallback(() => {
    if (usable && !issuing) run();
  }, [usable, issuing, run]);

  return { code, issuing, error, renew };
}
