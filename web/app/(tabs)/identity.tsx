import { useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { apiPath } from '../../api/paths.ts';
import { AddIdentity } from '../../identity/AddIdentity.tsx';
import { IdentityRow } from '../../identity/IdentityRow.tsx';
import { LogOutDialog } from '../../identity/LogOutDialog.tsx';
import { SetupCard } from '../../identity/SetupCard.tsx';
import { ShareSheet } from '../../identity/ShareSheet.tsx';
import { usePictureChange } from '../../identity/usePictureChange.ts';
import { useTranslation } from '../../i18n/index.ts';
import { useBondLow } from '../../organism/index.ts';
import { useIdentity } from '../../state/identity.tsx';
import type { Identity } from '../../state/identityState.ts';
import styles from '../../identity/Identity.module.css';
import { FailureText, GearIcon, HelpButton, IconButton, IdentityAvatar, KeyboardScreen, MemberText, OPButton, OPText } from '../../ui/index.ts';

export default function IdentityTabScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { identities, selected, needsSetup, needsFinishSetup, selectIdentity } = useIdentity();
  const bondLow = useBondLow();
  const picture = usePictureChange();
  const [logOutBlocked, setLogOutBlocked] = useState(false);
  const [loggingOut, setLoggingOut] = useState(false);
  const [sharing, setSharing] = useState<Identity | null>(null);
  const scroll = useRef<HTMLDivElement | null>(null);

  const logOut = () => {
    if (!needsSetup) {
      setLoggingOut(true);
      return;
    }
    // Nothing to log back in with yet: securing the account comes first.
    setLogOutBlocked(true);
    scroll.current?.scrollTo({ top: 0, behavior: 'smooth' });
  };

  return (
    <KeyboardScreen
      edges={['top', 'left', 'right']}
      scrollRef={scroll}
      contentClassName={styles.tabContent}
    >
      <div className={styles.tabHeader}>
        <OPText variant="title" role="heading" aria-level={1} className={styles.tabTitle}>
          {t('app.identity.title')}
        </OPText>
        <HelpButton topic="identity" />
        {needsSetup ? null : (
          <div className={styles.settings}>
            <IconButton icon={<GearIcon size={24} />} label={t('app.identity.accountSettings')} onPress={() => void navigate('/account')} />
            {needsFinishSetup || bondLow ? (
              <span className={styles.badge} data-testid="account-badge">
                <OPText variant="caption" className={styles.badgeText}>
                  1
                </OPText>
              </span>
            ) : null}
          </div>
        )}
      </div>

      {needsSetup ? <SetupCard blocked={logOutBlocked} /> : null}

      {needsSetup && selected ? (
        <section className={styles.section}>
          <OPText variant="eyebrow" tone="secondary">
            {t('app.identity.yourPicture')}
          </OPText>
          <div className={styles.pictureLine}>
            <button
              type="button"
              aria-label={t('app.identity.changePicture')}
              disabled={picture.uploading !== null}
              onClick={() => picture.change(selected)}
              className={styles.pictureOnly}
            >
              <IdentityAvatar name={selected.name} imageUrl={selected.imageUrl} seed={selected.id} size={44} />
            </button>
            <div className={styles.pictureText}>
              <OPText variant="bodyStrong"><MemberText text={selected.name || t('app.identity.member')} /></OPText>
              <OPText variant="caption" tone="secondary">
                {t('app.identity.pictureOptional')}
              </OPText>
            </div>
          </div>
          <FailureText text={picture.error} tone="hero" />
        </section>
      ) : null}

      {needsSetup ? null : (
        <section className={styles.section}>
          <OPText variant="eyebrow" tone="secondary">
            {t('app.identity.yourIdentities')}
          </OPText>
          {identities.map((identity) => (
            <IdentityRow
              key={identity.id}
              identity={identity}
              selected={identity.id === selected?.id}
              uploading={picture.uploading === identity.id}
              pictureBusy={picture.uploading !== null}
              onPicture={() => picture.change(identity)}
              onUse={() => selectIdentity(identity.id)}
              onShare={() => setSharing(identity)}
              onSettings={() => void navigate(apiPath`/identity/${identity.id}`)}
            />
          ))}
          <FailureText text={picture.error} tone="hero" />
          <AddIdentity />
        </section>
      )}

      <div className={styles.logOut}>
        <OPButton variant="ghost" label={t('app.identity.logOut')} onPress={logOut} />
      </div>
      <ShareSheet identity={sharing} onClose={() => setSharing(null)} />
      <LogOutDialog visible={loggingOut} onCancel={() => setLoggingOut(false)} />
    </KeyboardScreen>
  );
}
