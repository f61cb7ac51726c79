import { useTranslation } from '../i18n/index.ts';
import { useAuth } from '../state/auth.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { FailureText } from '../ui/index.ts';
import styles from './Routing.module.css';

const READ = 'read';

/**
 * Above the signed-in screens while the member's token waits in a locked keyring: why nothing
 * reaches the backend as them, and a way to read the token again once they have unlocked it.
 * The client never asks the desktop for the unlock itself: that would be a prompt out of nowhere.
 */
export function KeyringNotice() {
  const { t } = useTranslation();
  const { status, tokenUnreadable, readTokenAgain } = useAuth();
  const actions = useKeyedActions();
  if (status !== 'signedIn' || !tokenUnreadable) return null;
  return (
    <div className={styles.keyringNotice}>
      <div className={styles.keyringNoticeBody}>
        <FailureText
          text={t('app.keyring.locked')}
          retry={{ label: t('app.keyring.tryAgain'), as: 'link', onPress: () => void actions.run(READ, readTokenAgain), busy: actions.isBusy(READ) }}
          testId="keyring-locked"
        />
      </div>
    </div>
  );
}
