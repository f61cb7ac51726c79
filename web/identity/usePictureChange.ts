import { useCallback, useState } from 'react';
import { t } from '../i18n/index.ts';
import { failure, success } from '../organism/haptics.ts';
import { pickProfileImage, useIdentity, type Identity } from '../state/identity.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { identityFailureText } from './identityFailureText.ts';

export interface PictureChange {
  /** The identity whose picture is uploading, or null. */
  uploading: string | null;
  error: string | null;
  change(identity: Identity): void;
}

/** A new picture for an identity of the tab: one upload at a time, never for a shared identity. */
export function usePictureChange(): PictureChange {
  const { setIdentityImage } = useIdentity();
  const actions = useKeyedActions({ errorText: (reason) => identityFailureText(reason, t('app.identity.pictureFailed')), onFailed: failure });
  // The picker is open before anything uploads: only a picked picture marks its identity.
  const [uploading, setUploading] = useState<string | null>(null);
  const { run } = actions;

  const change = useCallback(
    (identity: Identity) => {
      if (identity.shared) return;
      void run('picture', async () => {
        const picture = await pickProfileImage();
        if (!picture) return false;
        setUploading(identity.id);
        try {
          await setIdentityImage(identity.id, picture);
        } finally {
          setUploading(null);
        }
        return true;
      }).then((result) => {
        if (result.ok && result.value) success();
      });
    },
    [run, setIdentityImage],
  );

  return { uploading, error: actions.errorOf('picture'), change };
}
