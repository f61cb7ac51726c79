import { useEffect, useState } from 'react';
import type { AccessEntry, AccessKind } from '../../api/identities.ts';
import type { CircleMember } from '../../api/circles.ts';
import { formatDate } from '../../api/time.ts';
import { useTranslation } from '../../i18n/index.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';
import { useAuth } from '../../state/auth.tsx';
import { useCircles } from '../../circles/circles.tsx';
import type { KeyedActions } from '../../state/keyedActions.ts';
import { avatarSeed, Card, Chip, Colors, FailureText, IdentityAvatar, MemberText, OPButton, OPText, Spacing, Spinner } from '../../ui/index.ts';
import type { TrustedMembers as TrustedList } from './useTrustedMembers.ts';
import styles from '../Identity.module.css';

/** The key under which a failure to load a circle's members shows. */
export const MEMBERS_KEY = 'members';

export interface AccessActions {
  grant(playerId: string, kind: AccessKind): void;
  end(playerId: string): void;
  rehire(playerId: string): void;
  revoke(playerId: string): void;
}

interface Props {
  trusted: TrustedList;
  actions: KeyedActions;
  access: AccessActions;
  /** The keys whose failures this card shows. */
  errorText: string | null;
  onMembersError(error: unknown): void;
}

function MemberRow({ name, seed, imageUrl, faded, caption, children }: {
  name: string;
  seed: string;
  imageUrl: string | null | undefined;
  faded?: boolean;
  caption?: string;
  children: React.ReactNode;
}) {
  return (
    <div className={faded ? `${styles.member} ${styles.faded}` : styles.member}>
      <IdentityAvatar name={name} seed={seed} imageUrl={imageUrl} size={36} />
      <div className={styles.memberText}>
        <OPText variant="bodyStrong">
          <MemberText text={name} />
        </OPText>
        {caption ? (
          <OPText variant="caption" tone="secondary">
            {caption}
          </OPText>
        ) : null}
      </div>
      <div className={styles.memberActions}>{children}</div>
    </div>
  );
}

/**
 * One key per access period: a member may have held the identity more than once (an ended
 * employment, then a representation), and each period is a row of its own.
 */
function periodKeys(entries: readonly AccessEntry[]): string[] {
  const seen = new Map<string, number>();
  return entries.map((entry) => {
    const period = `${entry.playerId}@${entry.grantedUtc ?? ''}`;
    const earlier = seen.get(period) ?? 0;
    seen.set(period, earlier + 1);
    return earlier === 0 ? period : `${period}#${earlier}`;
  });
}

/** The trusted members of an owned identity: who else may act as it, and who may be added. */
export function TrustedMembersCard({ trusted, actions, access, errorText, onMembersError }: Props) {
  const { t, locale } = useTranslation();
  const { playerId } = useAuth();
  const { items: circles, members } = useCircles();
  const [picked, setPicked] = useState<string | null>(null);
  const [circleMembers, setCircleMembers] = useState<CircleMember[] | null>(null);
  // A load that failed shows its error in the card instead of a spinner; picking the circle again retries.
  const [membersFailed, setMembersFailed] = useState(false);
  const guard = useAnswerGuard(picked);
  const busy = actions.isBusy();
  const companies = circles.filter((circle) => circle.type === 'Company');

  useEffect(() => {
    setCircleMembers(null);
    setMembersFailed(false);
    // The failure of an earlier load speaks of a list no longer asked for.
    actions.clearError(MEMBERS_KEY);
    if (picked === null) return;
    const ticket = guard.take();
    members(picked, null).then(
      (page) => {
        if (ticket.latest) setCircleMembers(page.items);
      },
      (error: unknown) => {
        if (!ticket.latest) return;
        setMembersFailed(true);
        onMembersError(error);
      },
    );
    // A failure handler that changes identity asks for nothing new.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [picked, members, guard]);

  const entryCaption = (entry: AccessEntry): string => {
    const parts = [entry.kind === 'Employment' ? t('app.identity.employee') : t('app.identity.representative')];
    if (entry.active) parts.push(t('app.identity.canUse'));
    else {
      const since = entry.inactiveUtc ?? entry.grantedUtc;
      const date = formatDate(since, locale, 'numericDate');
      parts.push(date !== '' ? t('app.identity.noLongerSince', { date }) : t('app.identity.noLongerHere'));
    }
    const count = trusted.periods.get(entry.playerId) ?? 0;
    if (count > 1) parts.push(t('app.identity.periods', { count: String(count) }));
    return parts.join(' · ');
  };

  const rowKeys = periodKeys(trusted.entries ?? []);
  const granted = new Set((trusted.entries ?? []).map((entry) => entry.playerId));
  const candidates = (circleMembers ?? []).filter((member) => member.playerId !== playerId && !member.isMe && !granted.has(member.playerId));

  return (
    <Card gap={Spacing.two} testId="trusted-members">
      <OPText variant="eyebrow" tone="secondary">
        {t('app.identity.trustedTitle')}
      </OPText>
      <OPText tone="secondary">{t('app.identity.trustedBody')}</OPText>
      {trusted.entries === null ? (
        trusted.error === null ? (
          <Spinner color={Colors.text} />
        ) : null
      ) : trusted.entries.length === 0 ? (
        <OPText variant="caption" tone="secondary">
          {t('app.identity.nobodyElse')}
        </OPText>
      ) : (
        trusted.entries.map((entry, index) => {
          const name = entry.member?.nickname || t('app.identity.member');
          const key = (suffix: string) => `${entry.playerId}#${suffix}`;
          return (
            <MemberRow
              key={rowKeys[index]}
              name={name}
              seed={avatarSeed(entry.member?.id, entry.playerId)}
              imageUrl={entry.member?.imageUrl}
              faded={!entry.active}
              caption={entryCaption(entry)}
            >
              {entry.kind === 'Employment' && entry.active ? (
                <OPButton
                  compact
                  variant="ghost"
                  label={t('app.identity.noLongerWorks')}
                  loading={actions.isBusy(key('end'))}
                  disabled={busy}
                  onPress={() => access.end(entry.playerId)}
                />
              ) : null}
              {entry.kind === 'Employment' && !entry.active ? (
                <OPButton
                  compact
                  variant="secondary"
                  label={t('app.identity.rehire')}
                  loading={actions.isBusy(key('rehire'))}
                  disabled={busy}
                  onPress={() => access.rehire(entry.playerId)}
                />
              ) : null}
              <OPButton
                compact
                variant="ghost"
                label={t('app.identity.takeBack')}
                loading={actions.isBusy(key('revoke'))}
                disabled={busy}
                onPress={() => access.revoke(entry.playerId)}
              />
            </MemberRow>
          );
        })
      )}
      <FailureText text={trusted.error} />

      <OPText variant="caption" tone="secondary">
        {t('app.identity.fromCircle')}
      </OPText>
      {companies.length === 0 ? (
        <OPText variant="caption" tone="secondary">
          {t('app.identity.noCompanyCircle')}
        </OPText>
      ) : (
        <div className={styles.circleChips}>
          {companies.map((circle) => {
            const on = circle.id === picked;
            return (
              <Chip key={circle.id} label={circle.name} memberLabel selected={on} onPress={() => setPicked(on ? null : circle.id)} />
            );
          })}
        </div>
      )}

      {picked !== null ? (
        <>
          <OPText variant="caption" tone="secondary">
            {t('app.identity.whoMay')}
          </OPText>
          <OPText variant="caption" tone="secondary">
            {t('app.identity.whoMayHint')}
          </OPText>
          {membersFailed ? null : circleMembers === null ? (
            <Spinner color={Colors.text} />
          ) : candidates.length === 0 ? (
            <OPText variant="caption" tone="secondary">
              {t('app.identity.nobodyMatches')}
            </OPText>
          ) : (
            candidates.map((member) => {
              const name = member.identity?.nickname || t('app.identity.member');
              return (
                <MemberRow key={member.playerId} name={name} seed={avatarSeed(member.identity?.id, member.playerId)} imageUrl={member.identity?.imageUrl}>
                  <OPButton
                    compact
                    variant="secondary"
                    label={t('app.identity.addEmployee')}
                    loading={actions.isBusy(`${member.playerId}#Employment`)}
                    disabled={busy}
                    onPress={() => access.grant(member.playerId, 'Employment')}
                  />
                  <OPButton
                    compact
                    variant="ghost"
                    label={t('app.identity.addRepresentative')}
                    loading={actions.isBusy(`${member.playerId}#Shared`)}
                    disabled={busy}
                    onPress={() => access.grant(member.playerId, 'Shared')}
                  />
                </MemberRow>
              );
            })
          )}
        </>
      ) : null}

      <FailureText text={errorText} />
    </Card>
  );
}
