import { useLocation, useNavigate, useParams } from 'react-router';
import { rememberLinkVisit, type LinkPreview } from '../../api/links.ts';
import { isDesktopShell } from '../../api/request.ts';
import { useTranslation } from '../../i18n/index.ts';
import { useAuth } from '../../state/auth.tsx';
import { useIdentity } from '../../state/identity.tsx';
import { isLocalIdentityId } from '../../state/identityState.ts';
import { usePush } from '../../state/push.tsx';
import { avatarSeed, Colors, FailureText, IdentityAvatar, IdentityChips, KeyboardScreen, MemberText, OPButton, OPText, Spinner, hasInAppHistory, openExternal } from '../../ui/index.ts';
import {
  appLinkUrl,
  homePath,
  inviteBody,
  inviteTitle,
  joinedPath,
  joinedTitle,
  storeListingUrl,
  visitorPlatform,
} from './invitation.ts';
import { useInvitation, type Invitation } from './useInvitation.ts';
import styles from '../../links/Invitation.module.css';

export default function InvitationScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const location = useLocation();
  const { token: joinToken = null } = useParams<{ token: string }>();
  const auth = useAuth();
  const { identities, selected } = useIdentity();
  const push = usePush();
  const signedIn = auth.status === 'signedIn';
  const home = homePath(signedIn);
  const invitation = useInvitation({
    joinToken,
    sessionToken: signedIn ? auth.token : null,
    identities,
    selected,
    onJoined: () => push.ask().catch(() => false),
  });
  const { view } = invitation;
  const body = view.phase === 'preview' ? inviteBody(view.preview, t) : null;

  const leave = (forget: boolean) => {
    void (forget ? invitation.forget() : Promise.resolve()).then(() => {
      // An invitation opened straight from its address has no screen behind it inside the app.
      if (hasInAppHistory(location)) void navigate(-1);
      else void navigate(home, { replace: true });
    });
  };

  return (
    <KeyboardScreen contentClassName={styles.content}>
        {view.phase === 'loading' ? <Spinner color={Colors.text} size="large" /> : null}
        {view.phase === 'gone' ? (
          <>
            <OPText variant="title">{t('app.links.goneTitle')}</OPText>
            <OPText tone="secondary">{t('app.links.goneBody')}</OPText>
            <OPButton variant="secondary" label={t('app.links.close')} onPress={() => leave(true)} />
          </>
        ) : null}
        {view.phase === 'unreachable' ? (
          <>
            <OPText variant="title">{t('app.links.unreachableTitle')}</OPText>
            <FailureText text={view.error} variant="body" />
            <OPText tone="secondary">{t('app.links.keptHint')}</OPText>
            <OPButton label={t('app.links.retry')} onPress={invitation.retry} />
            <OPButton variant="ghost" label={t('app.links.close')} onPress={() => leave(false)} />
          </>
        ) : null}
        {view.phase === 'preview' ? (
          <div className={styles.card}>
            <div className={styles.avatar}>
              <IdentityAvatar name={view.preview.name} imageUrl={view.preview.imageUrl} seed={avatarSeed(view.preview.identityId, joinToken)} size={72} />
            </div>
            <OPText variant="heading" center>
              <MemberText text={inviteTitle(view.preview)} />
            </OPText>
            {body !== null ? (
              <OPText tone="secondary" center>
                {body}
              </OPText>
            ) : null}
            {signedIn ? (
              <SignedInActions invitation={invitation} preview={view.preview} onDecline={() => leave(true)} />
            ) : (
              <SignedOutActions
                joinToken={joinToken ?? ''}
                onContinue={() => void invitation.keep().then(() => navigate(home, { replace: true }))}
              />
            )}
            <FailureText text={invitation.error} center />
          </div>
        ) : null}
        {view.phase === 'done' ? (
          <>
            <OPText variant="title">{joinedTitle(view.joined, t)}</OPText>
            <OPButton
              label={t(view.joined.target === 'circle' ? 'app.links.openCircle' : 'app.links.openConnection')}
              onPress={() => void navigate(joinedPath(view.joined, home), { replace: true })}
            />
            <OPButton variant="ghost" label={t('app.links.close')} onPress={() => void navigate(home, { replace: true })} />
          </>
        ) : null}
    </KeyboardScreen>
  );
}

interface SignedInActionsProps {
  invitation: Invitation;
  preview: LinkPreview;
  onDecline: () => void;
}

function SignedInActions({ invitation, preview, onDecline }: SignedInActionsProps) {
  const { t } = useTranslation();
  const { identities } = useIdentity();
  return (
    <>
      <OPText variant="eyebrow" tone="secondary">
        {t('app.barcodes.acceptAs')}
      </OPText>
      <IdentityChips
        identities={identities}
        selectedId={invitation.acting?.id ?? null}
        onSelect={invitation.choose}
        isPlaceholder={isLocalIdentityId}
        disabled={invitation.busy}
      />
      <OPButton
        label={t(preview.target === 'circle' ? 'app.barcodes.join' : 'app.barcodes.connect')}
        loading={invitation.busy}
        disabled={!invitation.canRedeem}
        onPress={() => void invitation.redeem()}
      />
      <OPButton variant="ghost" label={t('app.barcodes.decline')} onPress={onDecline} />
    </>
  );
}

function SignedOutActions({ joinToken, onContinue }: { joinToken: string; onContinue: () => void }) {
  const { t } = useTranslation();
  // Inside the desktop shell this page is the app already.
  const appLink = isDesktopShell() ? null : appLinkUrl(joinToken);
  const getTheApp = () => {
    const platform = visitorPlatform(typeof navigator === 'undefined' ? '' : navigator.userAgent);
    rememberLinkVisit(joinToken, platform).catch(() => undefined);
    try {
      openExternal(storeListingUrl(platform, joinToken));
    } catch {
      // Nothing to fall back to: the visitor can still continue here.
    }
  };
  const openInApp = () => {
    if (appLink === null) return;
    try {
      window.location.href = appLink;
    } catch {
      // A browser that knows no program for the scheme leaves the page as it is.
    }
  };
  return (
    <>
      {appLink !== null ? <OPButton label={t('app.links.openInApp')} onPress={openInApp} /> : null}
      <OPButton variant="secondary" label={t('app.links.getTheApp')} onPress={getTheApp} />
      <OPButton variant="ghost" label={t('app.links.continueHere')} onPress={onContinue} />
      <OPText variant="caption" tone="secondary" center>
        {t('app.links.continueHint')}
      </OPText>
    </>
  );
}
