import { useCallback, useRef, useState } from 'react';
import { t } from '../i18n/index.ts';
import { failure, success } from '../organism/haptics.ts';
import { pickProfileImage, useIdentity, type Identity } from '../state/identity.tsx';
import { identityErrorText } from './identityErrors.ts';

export interface PictureChange {
  /** The identity whose picture is uploading, or null. */
  uploading: string | null;
  error: string | null;
  change(identity: Identity): void;
}

/** A new picture for an identity of the tab: one upload at a time, never for a shared identity. */
export function usePictureChange(): PictureChange {
  const { setIdentityImage } = useIdentity();
  const [uploading, setUploading] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  const busy = useRef(false);

  const change = useCallback(
    (identity: Identity) => {
      if (busy.current || identity.shared) return;
      busy.current = true;
      setError(null);
      void (async () => {
        try {
          const picture = await pickProfileImage();
          if (!picture) return;
          setUploading(identity.id);
          await setIdentityImage(identity.id, picture);
          success();
        } catch (reason) {
          failure();
          setError(identityErrorText(reason, t('app.identity.pictureFailed')));
        } finally {
          busy.current = false;
          setUploading(null);
        }
      })();
    },
    [setIdentityImage],
  );

  return { uploading, error, change };
}
