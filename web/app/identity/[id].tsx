import { useCallback, useState } from 'react';
import { useParams } from 'react-router';
import { actionErrorText, errorText } from '../../api/errorText.ts';
import {
  grantIdentityAccess,
  reactivateIdentityAccess,
  revokeIdentityAccess,
  setIdentityAccessInactive,
  type AccessKind,
} from '../../api/identities.ts';
import { DeleteDialog } from '../../identity/detail/DeleteDialog.tsx';
import { DetailHero } from '../../identity/detail/DetailHero.tsx';
import { NameCard } from '../../identity/detail/NameCard.tsx';
import { MEMBERS_KEY, TrustedMembersCard } from '../../identity/detail/TrustedMembers.tsx';
import { useTrustedMembers } from '../../identity/detail/useTrustedMembers.ts';
import { useTranslation } from '../../i18n/index.ts';
import { failure, success } from '../../organism/haptics.ts';
import { useAuth } from '../../state/auth.tsx';
import { pickProfileImage, useIdentity } from '../../state/identity.tsx';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { BackButton, Colors, FailureText, KeyboardScreen, OPButton, OPText, ScreenHeader, Spinner, useGoBack } from '../../ui/index.ts';

const HERO_KEYS = new Set(['heroPicture', 'removePicture']);
const OWN_PLACES = new Set(['heroPicture', 'removePicture', 'name', 'delete']);

export default function IdentityDetailScreen() {
  const { t } = useTranslation();
  const { id } = useParams();
  const { token } = useAuth();
  const { identities, renameIdentity, removeIdentity, setIdentityImage, removeIdentityImage, syncFailure, syncIdentities, listed } = useIdentity();
  const identity = identities.find((entry) => entry.id === id) ?? null;
  const owned = identity !== null && identity.shared !== true;
  // Only the last failure shows, at the place of the action it belongs to.
  const actions = useKeyedActions({ errors: 'last', onSucceeded: success, onFailed: failure });
  const [deleting, setDeleting] = useState(false);
  const goBack = useGoBack('/identity');
  const trusted = useTrustedMembers(owned ? identity.id : null);

  const act = useCallback(
    async <T,>(key: string, action: () => Promise<T>, followUp?: () => void): Promise<boolean> => {
      const result = await actions.run(key, action);
      if (result.ok) followUp?.();
      return result.ok;
    },
    [actions],
  );

  // The backend's list came without it: it is not coming.
  if (!identity && listed) {
    return (
      <KeyboardScreen>
        <ScreenHeader title={t('app.identity.goneTitle')} fallbackHref="/identity" />
        <OPText tone="secondary">{t('app.identity.goneBody')}</OPText>
        <OPButton variant="secondary" label={t('app.identity.yourIdentities')} onPress={goBack} />
      </KeyboardScreen>
    );
  }

  if (!identity) {
    return (
      <KeyboardScreen>
        <div>
          <BackButton fallbackHref="/identity" />
        </div>
        {syncFailure !== null ? (
          // The identity is not among those kept here, and the backend's list could not be had.
          <FailureText
            text={errorText(syncFailure)}
            variant="body"
            tone="secondary"
            center
            retry={{ label: t('app.identity.retry'), onPress: () => void syncIdentities() }}
          />
        ) : (
          <Spinner color={Colors.text} />
        )}
      </KeyboardScreen>
    );
  }

  const running = actions.busyKey;
  const errorAt = actions.errorWhere;

  const changePicture = () =>
    void act('heroPicture', async () => {
      const picture = await pickProfileImage();
      if (picture) await setIdentityImage(identity.id, picture);
    });

  const access = (key: string, call: (token: string) => Promise<void>) =>
    void act(
      key,
      () => {
        if (!token) throw new Error(t('app.identity.signInToChange'));
        return call(token);
      },
      trusted.reload,
    );

  return (
    <KeyboardScreen>
      <div>
        <BackButton fallbackHref="/identity" />
      </div>
      <DetailHero
        identity={identity}
        owned={owned}
        running={running}
        error={errorAt((key) => HERO_KEYS.has(key))}
        onPicture={changePicture}
        onRemovePicture={() => void act('removePicture', () => removeIdentityImage(identity.id))}
      />
      {owned ? (
        <NameCard
          key={`name-${identity.id}`}
          identity={identity}
          running={running}
          error={errorAt((key) => key === 'name')}
          onRename={(name) => act('name', () => renameIdentity(identity.id, name))}
        />
      ) : null}
      {owned ? (
        <TrustedMembersCard
          key={`trusted-${identity.id}`}
          trusted={trusted}
          actions={actions}
          errorText={errorAt((key) => !OWN_PLACES.has(key))}
          onMembersError={(error) => actions.fail(MEMBERS_KEY, actionErrorText(error))}
          access={{
            grant: (playerId: string, kind: AccessKind) =>
              access(`${playerId}#${kind}`, (session) => grantIdentityAccess(session, identity.id, playerId, kind)),
            end: (playerId) => access(`${playerId}#end`, (session) => setIdentityAccessInactive(session, identity.id, playerId)),
            rehire: (playerId) => access(`${playerId}#rehire`, (session) => reactivateIdentityAccess(session, identity.id, playerId)),
            revoke: (playerId) => access(`${playerId}#revoke`, (session) => revokeIdentityAccess(session, identity.id, playerId)),
          }}
        />
      ) : null}
      {owned && !identity.isDefault && identity.isVerified !== true ? (
        <OPButton variant="ghost" label={t('app.identity.deleteIdentity')} disabled={running !== null} onPress={() => setDeleting(true)} />
      ) : null}
      <DeleteDialog
        visible={deleting}
        name={identity.name}
        running={running}
        error={errorAt((key) => key === 'delete')}
        onCancel={() => setDeleting(false)}
        onDelete={() =>
          void act(
            'delete',
            () => removeIdentity(identity.id),
            () => {
              setDeleting(false);
              goBack();
            },
          )
        }
      />
    </KeyboardScreen>
  );
}
