import type { TalkParticipant } from '../api/talk.ts';
import { useTranslation } from '../i18n/index.ts';
import { Chip, FailureText, KeyboardSheet, MemberText, OPButton, OPText } from '../ui/index.ts';
import { participantOfUser } from './muting.ts';
import type { CallParticipant } from './sdk/types.ts';
import styles from './Talk.module.css';
import type { CallMuting } from './useCallMuting.ts';

/** The call's name for a user, else the record's, else empty. */
export function displayName(userId: string, inCall: CallParticipant | undefined, record: readonly TalkParticipant[]): string {
  return inCall?.name || participantOfUser(userId, record)?.name || '';
}

/** What the member knows of a remote participant's mute, with a way to lift it when nudged. */
export function MuteBadge({ userId, muting, circle }: { userId: string; muting: CallMuting; circle: boolean }) {
  const { t } = useTranslation();
  const view = muting.viewOf(userId);
  if (muting.nudged.has(userId) && muting.canLift(userId)) {
    return (
      <span className={styles.mutedByYou}>
        <OPText variant="caption">{t('app.talk.mutedByYou')}</OPText>
        <Chip kind="action" label={t('app.talk.unmuteThem')} busy={muting.busy} onPress={() => void muting.unmuteNudged(userId)} />
      </span>
    );
  }
  if (view.everyone) return <OPText variant="caption" tone="secondary">{t('app.talk.mutedForEveryone')}</OPText>;
  if (view.personal || (!circle && muting.mutedHere.has(userId))) return <OPText variant="caption" tone="secondary">{t('app.talk.mutedByMe')}</OPText>;
  return null;
}

export interface ParticipantSheetProps {
  userId: string | null;
  name: string;
  circle: boolean;
  mayManage: boolean;
  hasRecord: boolean;
  muting: CallMuting;
  onClose(): void;
}

/** The mute actions for one participant; an action that succeeds closes it, a failure stays. */
export function ParticipantSheet({ userId, name, circle, mayManage, hasRecord, muting, onClose }: ParticipantSheetProps) {
  const { t } = useTranslation();
  const close = () => {
    muting.clearError();
    onClose();
  };
  const act = async (work: (u: string) => Promise<boolean>) => {
    if (userId && (await work(userId))) close();
  };
  const view = userId ? muting.viewOf(userId) : { personal: null, everyone: null };
  const button = (label: string, work: (u: string) => Promise<boolean>, disabled = false) => (
    <OPButton variant="secondary" label={label} loading={muting.busy} disabled={muting.busy || disabled} onPress={() => void act(work)} />
  );
  return (
    <KeyboardSheet visible={userId !== null} onRequestClose={close}>
      <OPText variant="title">
        <MemberText text={name || t('app.connections.unknownMember')} />
      </OPText>
      {circle ? (
        <>
          {view.personal ? button(t('app.talk.unmuteForMe'), muting.unmuteForMe) : button(t('app.talk.muteForMe'), muting.muteForMe)}
          {mayManage ? (
            view.everyone ? button(t('app.talk.unmuteForEveryone'), muting.unmuteForEveryone) : button(t('app.talk.muteForEveryone'), muting.muteForEveryone)
          ) : view.everyone ? (
            <OPText variant="caption" tone="secondary">{t('app.talk.mutedForEveryone')}</OPText>
          ) : null}
        </>
      ) : userId && muting.mutedHere.has(userId) ? (
        button(t('app.talk.unmuteThem'), muting.unmuteHere, !hasRecord)
      ) : (
        button(t('app.talk.muteThem'), muting.muteHere, !hasRecord)
      )}
      <FailureText text={muting.actionError} />
      <OPButton variant="ghost" label={t('app.identity.cancel')} disabled={muting.busy} onPress={close} />
    </KeyboardSheet>
  );
}
