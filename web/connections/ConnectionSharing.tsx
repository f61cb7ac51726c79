import { setConnectionSharing, type ConnectionSharing as Sharing, type LocationSharing } from '../api/connections.ts';
import { isSyncedIdentityId } from '../state/playerList.ts';
import { useTranslation } from '../i18n/index.ts';
import { SwitchRow } from '../ui/SwitchRow.tsx';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useAuth } from '../state/auth.tsx';
import { useIdentity } from '../state/identity.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { classifySendFailure } from '../state/offlineQueue.ts';
import { usePresence } from '../presence/presence.tsx';
import { ChoiceRow } from '../ui/ChoiceRow.tsx';

export interface ConnectionSharingProps {
  connectionId: string;
  sharing: Sharing;
  /** Gets the sharing as the backend now holds it. */
  onChanged: (sharing: Sharing) => void;
  /** Told when the backend refused a change: what the screen shows of the connection may no longer stand. */
  onRefused?: () => void;
}

const LEVELS: readonly LocationSharing[] = ['None', 'Approximate', 'Precise'];

/** What this member shares of their position with one connection. */
export function ConnectionSharing({ connectionId, sharing, onChanged, onRefused }: ConnectionSharingProps) {
  const { t } = useTranslation();
  const { token, playerId } = useAuth();
  const { selected, identities } = useIdentity();
  const presence = usePresence();
  const actions = useKeyedActions();
  const guard = useAnswerGuard(connectionId, playerId, token);
  const saving = actions.isBusy('sharing');

  const save = (location: LocationSharing, locationAnyIdentity: boolean) => {
    if (!token || actions.isBusy()) return;
    const identityId = isSyncedIdentityId(selected?.id) ? selected.id : null;
    const ticket = guard.take();
    const send = async () => {
      // Sharing a position needs one to share: presence goes on first, as the identity in use.
      if (location !== 'None' && presence.enabledIdentity === null && identityId) {
        await presence.enable(identityId).catch(() => false);
      }
      return setConnectionSharing(token, connectionId, { identityId, location, locationAnyIdentity });
    };
    const followUp = (answer: Sharing) => {
      if (ticket.live) onChanged(answer);
    };
    void actions.run('sharing', send, { followUp }).then((result) => {
      if (!result.ok && classifySendFailure(result.error) === 'refused' && ticket.live) onRefused?.();
    });
  };

  const options = LEVELS.map((level) => ({ key: level, label: t(`app.sharing.location${level}`) }));
  return (
    <div data-testid="connection-sharing">
      <ChoiceRow
        title={t('app.sharing.locationTitle')}
        options={options}
        selected={sharing.location}
        busy={saving}
        error={actions.errorOf('sharing')}
        onSelect={(key) => save(key as LocationSharing, sharing.locationAnyIdentity)}
      />
      {sharing.location !== 'None' && identities.length > 1 ? (
        <SwitchRow
          label={t('app.sharing.anyIdentity')}
          on={sharing.locationAnyIdentity}
          disabled={saving}
          onChange={(on) => save(sharing.location, on)}
        />
      ) : null}
    </div>
  );
}
