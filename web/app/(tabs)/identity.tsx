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
import {
  Colors,
  FailureText,
  GearIcon,
  HelpButton,
  IconButton,
  IdentityAvatar,
  KeyboardScreen,
  OPButton,
  OPText,
  Radius,
  Spacing,
  TabBarClearance,
} from '../../ui/index.ts';

const badge = {
  position: 'absolute',
  top: 2,
  insetInlineEnd: 2,
  height: 18,
  minWidth: 18,
  boxSizing: 'border-box',
  padding: '0 4px',
  borderRadius: 9,
  backgroundColor: Colors.primary,
  display: 'flex',
  alignItems: 'center',
  justifyContent: 'center',
  pointerEvents: 'none',
} as const;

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
      contentContainerStyle={{ gap: Spacing.four, paddingTop: Spacing.five, paddingBottom: TabBarClearance }}
    >
      <div style={{ display: 'flex', flexDirection: 'row', alignItems: 'center', gap: Spacing.two }}>
        <OPText variant="title" role="heading" aria-level={1} style={{ flex: 1 }}>
          {t('app.identity.title')}
        </OPText>
        <HelpButton topic="identity" />
        {needsSetup ? null : (
          <div style={{ position: 'relative' }}>
            <IconButton icon={<GearIcon size={24} />} label={t('app.identity.accountSettings')} onPress={() => void navigate('/account')} />
            {needsFinishSetup || bondLow ? (
              <span style={badge} data-testid="account-badge">
                <OPText variant="caption" style={{ fontSize: 11, lineHeight: '14px', color: Colors.onPrimary }}>
                  1
                </OPText>
              </span>
            ) : null}
          </div>
        )}
      </div>

      {needsSetup ? <SetupCard blocked={logOutBlocked} /> : null}

      {needsSetup && selected ? (
        <section style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
          <OPText variant="eyebrow" tone="secondary">
            {t('app.identity.yourPicture')}
          </OPText>
          <div style={{ display: 'flex', flexDirection: 'row', alignItems: 'center', gap: Spacing.three }}>
            <button
              type="button"
              aria-label={t('app.identity.changePicture')}
              disabled={picture.uploading !== null}
              onClick={() => picture.change(selected)}
              style={{ padding: 0, border: 'none', background: 'none', borderRadius: Radius.pill, cursor: 'pointer' }}
            >
              <IdentityAvatar name={selected.name} imageUrl={selected.imageUrl} seed={selected.id} size={44} />
            </button>
            <div style={{ display: 'flex', flexDirection: 'column' }}>
              <OPText variant="bodyStrong">{selected.name}</OPText>
              <OPText variant="caption" tone="secondary">
                {t('app.identity.pictureOptional')}
              </OPText>
            </div>
          </div>
          <FailureText text={picture.error} tone="hero" />
        </section>
      ) : null}

      {needsSetup ? null : (
        <section style={{ display: 'flex', flexDirection: 'column', gap: Spacing.two }}>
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

      <div style={{ marginTop: Spacing.four }}>
        <OPButton variant="ghost" label={t('app.identity.logOut')} onPress={logOut} />
      </div>
      <ShareSheet identity={sharing} onClose={() => setSharing(null)} />
      <LogOutDialog visible={loggingOut} onCancel={() => setLoggingOut(false)} />
    </KeyboardScreen>
  );
}
