import type { Circle, CircleMember } from '../api/circles.ts';
import { dotted, useTranslation } from '../i18n/index.ts';
import type { KeyedActions } from '../state/keyedActions.ts';
import { avatarSeed, Colors, FailureText, IdentityAvatar, MemberText, OPButton, OPText, Spinner, useShownWindow } from '../ui/index.ts';
import { PAGE_SIZE } from '../state/playerList.ts';
import { memberActions, roleText, type MemberAction } from './memberRules.ts';
import type { CircleMembers } from './useCircleMembers.ts';
import styles from './Circles.module.css';

export interface CircleMemberListProps {
  circle: Circle;
  members: CircleMembers;
  actions: KeyedActions;
  /** The member key whose failure shows under the list, or null. */
  failedMember: string | null;
  onChat(member: CircleMember): void;
  onAction(member: CircleMember, action: MemberAction): void;
}

/** "Who is here": every member with their role; a press on another starts a chat. */
export function CircleMemberList({ circle, members, actions, failedMember, onChat, onAction }: CircleMemberListProps) {
  const { t } = useTranslation();
  const busy = actions.isBusy();
  const memberError = failedMember === null ? null : actions.errorOf(failedMember);
  // The backend may send any number of members in one answer: a page of rows is drawn at a time.
  const rows = useShownWindow(members.items, PAGE_SIZE);
  const showMore = () => {
    // Rows already here first; a page asked for shows whole once it is in.
    rows.more();
    if (rows.hidden === 0) members.showMore();
  };
  return (
    <section className={styles.section}>
      <OPText variant="heading">{t('app.circles.detail.whoIsHere')}</OPText>
      {members.items === null ? (
        members.error ? (
          <FailureText text={members.error} />
        ) : (
          <Spinner color={Colors.text} />
        )
      ) : (
        <div role="list" aria-label={t('app.circles.detail.whoIsHere')} className={styles.section}>
        {(rows.shown ?? []).map((member) => {
          const name = member.identity?.nickname || t('app.circles.detail.member');
          const role = roleText(member.role, t);
          const rowActions = memberActions(circle, member);
          return (
            <div
              key={member.playerId}
              role="listitem"
              aria-label={name}
              className={member.isMe ? `${styles.member} ${styles.memberMe}` : styles.member}
            >
              <button
                type="button"
                disabled={member.isMe || busy}
                onClick={() => onChat(member)}
                className={member.isMe ? `${styles.memberOpen} ${styles.memberOpenMe}` : styles.memberOpen}
              >
                <IdentityAvatar size={40} name={name} imageUrl={member.identity?.imageUrl ?? null} seed={avatarSeed(member.identity?.id, member.playerId)} />
                <span className={styles.memberText}>
                  <OPText numberOfLines={1}>
                    <MemberText text={name} />
                  </OPText>
                  <OPText variant="caption" tone="secondary">
                    {member.isMe ? dotted([role, t('app.circles.you')]) : role}
                  </OPText>
                </span>
              </button>
              {actions.isBusy(member.playerId) ? (
                <Spinner color={Colors.accent} />
              ) : (
                rowActions.map((action) => (
                  <OPButton
                    key={action.label}
                    variant="ghost"
                    compact
                    label={t(action.label)}
                    accessibilityHint={name}
                    disabled={busy}
                    onPress={() => onAction(member, action)}
                  />
                ))
              )}
            </div>
          );
        })}
        </div>
      )}
      <FailureText text={memberError} />
      {members.items !== null && (members.nextCursor !== null || rows.hidden > 0) ? (
        <OPButton variant="ghost" label={t('app.circles.showMore')} loading={members.loadingMore} onPress={showMore} />
      ) : null}
      {members.items !== null ? <FailureText text={members.error} /> : null}
    </section>
  );
}
