import { useCallback, useState } from 'react';
import { useNavigate } from 'react-router';
import type { Circle, CircleMember } from '../api/circles.ts';
import { startCircleChat } from '../api/circles.ts';
import { apiPath } from '../api/paths.ts';
import type { Connection } from '../api/connections.ts';
import { useGoBack } from '../ui/useGoBack.ts';
import { ConnectionPicker } from '../connections/ConnectionPicker.tsx';
import { useTranslation } from '../i18n/index.ts';
import { useAuth } from '../state/auth.tsx';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { canManage, isMember } from './circleModel.ts';
import { useCircles } from './circles.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { useMountedRef } from '../state/mountedRef.ts';
import { classifySendFailure } from '../state/offlineQueue.ts';
import { notSignedInError } from '../state/playerList.ts';
import { BackButton, FailureText, KeyboardScreen, OPButton, OPText } from '../ui/index.ts';
import { CircleConnecting } from './CircleConnecting.tsx';
import { CircleHead } from './CircleHead.tsx';
import { IntroductionsSection } from './IntroductionsSection.tsx';
import { LocationJoinCard } from './LocationJoinCard.tsx';
import { CircleLoading } from './CircleLoading.tsx';
import { CircleMemberList } from './CircleMemberList.tsx';
import { CircleMembership } from './CircleMembership.tsx';
import { CircleSharing } from './CircleSharing.tsx';
import { CircleTalk } from './CircleTalk.tsx';
import { accessOf, canShareCircle, type MemberAction } from './memberRules.ts';
import { useCircleMembers } from './useCircleMembers.ts';
import { useCircleRecord } from './useCircleRecord.ts';
import styles from './Circles.module.css';

const NAMED_KEYS = new Set(['identity', 'join', 'notify', 'invite', 'leave']);

/** The page of one circle: what it is, the member's place in it, its people and what they may do. */
export function CircleDetail({ id }: { id: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const goBack = useGoBack('/circles');
  const store = useCircles();
  const { token, playerId } = useAuth();
  const record = useCircleRecord(id);
  const circle = record.circle;
  const member = isMember(circle);
  const members = useCircleMembers(id, member);
  // A refusal of any action of the screen means it shows what no longer stands (a role taken
  // away, a member gone, the member out of the circle): the circle and its members are
  // fetched again, unless the screen has gone meanwhile.
  const mounted = useMountedRef();
  const refetch = () => {
    if (!mounted.current) return;
    record.retry();
    void members.reload();
  };
  const afterRefusal = (error: unknown) => {
    if (classifySendFailure(error) === 'refused') refetch();
  };
  const actions = useKeyedActions({ onFailed: afterRefusal });
  const [failedMember, setFailedMember] = useState<string | null>(null);
  const [picking, setPicking] = useState(false);
  const [added, setAdded] = useState<string | null>(null);
  const [pickedId, setPickedId] = useState<string | null>(null);
  // A chat that opens after the member left the page (or signed out) must not move them.
  const guard = useAnswerGuard(id, playerId);
  const { reload } = members;

  const runMember = useCallback(
    (key: string, action: () => Promise<unknown>) => {
      if (actions.isBusy()) return;
      setFailedMember(key);
      void actions.run(key, action, { followUp: () => reload() });
    },
    [actions, reload],
  );

  if (!circle) {
    return (
      <KeyboardScreen>
        <div>
          <BackButton fallbackHref="/circles" />
        </div>
        <CircleLoading error={record.error} onRetry={record.retry} />
      </KeyboardScreen>
    );
  }

  const manages = canManage(circle);
  const access = accessOf(circle);
  const suggestion = access === 'member' ? undefined : store.suggested.find((s) => s.circle.id === circle.id);
  const memberIds = new Set((members.items ?? []).map((m) => m.playerId));
  const errorOf = (key: string) => (NAMED_KEYS.has(key) ? actions.errorOf(key) : null);

  const chat = (other: CircleMember) => {
    if (actions.isBusy()) return;
    const ticket = guard.take();
    setFailedMember(other.playerId);
    void actions.run(other.playerId, async () => {
      if (!token) throw notSignedInError();
      const target = await startCircleChat(token, circle.id, other.playerId);
      if (ticket.live) void navigate(`/talk/conversation?${new URLSearchParams({ kind: target.targetKind, id: target.targetId, mode: 'Text' })}`);
    });
  };

  const memberAction = (other: CircleMember, action: MemberAction) =>
    runMember(other.playerId, () =>
      action.kind === 'remove' ? store.removeMember(circle.id, other.playerId) : store.setRole(circle.id, other.playerId, action.role),
    );

  const invite = (connection: Connection) => {
    if (actions.isBusy()) return;
    setAdded(null);
    setPickedId(connection.otherPlayerId);
    void actions
      .run('invite', () => store.addMember(circle.id, connection.otherPlayerId), {
        followUp: (entry) => {
          setPicking(false);
          setAdded(entry.identity?.nickname || connection.other?.nickname || t('app.circles.detail.member'));
          return reload();
        },
      })
      .then((result) => {
        // The failure stands under the button, where the closed picker no longer covers it.
        if (!result.ok && result.error !== undefined) setPicking(false);
      });
  };

  const leave = () => {
    const ticket = guard.take();
    void actions.run('leave', () => store.leave(circle.id)).then((result) => {
      if (result.ok && ticket.live) goBack();
    });
  };

  return (
    <KeyboardScreen>
      <div>
        <BackButton fallbackHref="/circles" />
      </div>
      <CircleHead circle={circle} />
      {manages ? <OPButton variant="secondary" label={t('app.circles.detail.edit')} onPress={() => void navigate(apiPath`/circle/${circle.id}/edit`)} /> : null}
      {suggestion ? <LocationJoinCard suggestion={suggestion} /> : null}
      <CircleMembership circle={circle} actions={actions} errorOf={errorOf} onChanged={(next: Circle) => record.take(next)} reloadMembers={reload} />
      {member ? (
        <>
          <CircleTalk circle={circle} actions={actions} error={errorOf('notify')} />
          <CircleSharing circle={circle} onRefused={refetch} />
          <CircleConnecting circle={circle} onRefused={refetch} />
          {circle.myMembershipId ? (
            <OPButton
              variant="ghost"
              label={t('app.circles.detail.orvantance')}
              onPress={() =>
                void navigate(
                  `/orvantance/circle?${new URLSearchParams({
                    scopeKind: 'CircleMembership',
                    membershipId: circle.myMembershipId ?? '',
                    identityId: circle.myIdentity?.id ?? '',
                    name: circle.name,
                  })}`,
                )
              }
            />
          ) : null}
          <IntroductionsSection circle={circle} identityId={circle.myIdentity?.id ?? null} onRefused={refetch} />
          <CircleMemberList circle={circle} members={members} actions={actions} failedMember={failedMember} onChat={chat} onAction={memberAction} />
        </>
      ) : null}
      {manages ? (
        <section className={styles.section}>
          <OPText variant="heading">{t('app.circles.detail.addHeading')}</OPText>
          <OPButton variant="secondary" label={t('app.circles.detail.addFromPeople')} disabled={actions.isBusy()} onPress={() => setPicking(true)} />
          {added ? (
            <OPText variant="caption" tone="secondary" role="status">
              {t('app.circles.detail.added', { name: added })}
            </OPText>
          ) : null}
          <FailureText text={errorOf('invite')} />
          <ConnectionPicker
            visible={picking}
            title={circle.name !== '' ? t('app.circles.detail.addTitle', { name: circle.name }) : t('app.circles.detail.addFromPeople')}
            excludePlayerIds={memberIds}
            busyPlayerId={actions.isBusy('invite') ? pickedId : null}
            onPick={invite}
            onClose={() => setPicking(false)}
          />
        </section>
      ) : null}
      {canShareCircle(circle) ? (
        <OPButton variant="secondary" label={t('app.circles.detail.share')} onPress={() => void navigate(`/barcode/show?${new URLSearchParams({ circle: circle.id })}`)} />
      ) : null}
      {member ? (
        <section className={styles.section}>
          <OPButton variant="ghost" label={t('app.circles.detail.leave')} loading={actions.isBusy('leave')} disabled={actions.isBusy()} onPress={leave} />
          <FailureText text={errorOf('leave')} />
        </section>
      ) : null}
    </KeyboardScreen>
  );
}
