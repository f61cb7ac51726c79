import { useEffect, useState } from 'react';
import { issueLink } from '../api/links.ts';
import { qrMatrix } from '../ui/qrMatrix.ts';
import { shortErrorText } from '../api/errorText.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useAuth } from '../state/auth.tsx';
import { useBarcodes } from '../codes/barcodes.tsx';
import { isLocalIdentityId } from '../state/identityState.ts';

export interface IdentityShare {
  link: string | null;
  linkError: string | null;
  code: string | null;
  codeError: string | null;
}

const NOTHING: IdentityShare = { link: null, linkError: null, code: null, codeError: null };

/**
 * The two halves of an identity's share sheet, asked for together while it is open: the
 * invitation link and the signed code. Each half shows as it answers; answers that arrive
 * after the sheet closed or moved to another identity are dropped.
 */
export function useIdentityShare(identityId: string | null): IdentityShare {
  const { t } = useTranslation();
  const { token } = useAuth();
  const { issue } = useBarcodes();
  const [share, setShare] = useState<IdentityShare>(NOTHING);
  const guard = useAnswerGuard(identityId, token);

  useEffect(() => {
    setShare(NOTHING);
    if (identityId === null || isLocalIdentityId(identityId) || !token) return undefined;
    const ticket = guard.take();
    const failed = (error: unknown) => shortErrorText(error, t);
    const fill = (change: Partial<IdentityShare>) => {
      if (ticket.live) setShare((current) => ({ ...current, ...change }));
    };
    issueLink(token, { target: 'identity', identityId }).then(
      ({ url }) => fill({ link: url }),
      (error: unknown) => fill({ linkError: failed(error) }),
    );
    issue('identity', identityId, null).then(
      // A code too long for any QR code would show as an empty box.
      ({ payload }) => fill(qrMatrix(payload) === null ? { codeError: t('errors.generic') } : { code: payload }),
      (error: unknown) => fill({ codeError: failed(error) }),
    );
    return () => guard.reset();
    // The texts of a failure are written when it lands; a locale change asks for nothing new.
  }, [identityId, token, issue, guard]);

  return share;
}
