import { useState } from 'react';
import type { Circle } from '../api/circles.ts';
import { useTranslation } from '../i18n/index.ts';
import { useCircles } from './circles.tsx';
import { useIdentity } from '../state/identity.tsx';
import { isLocalIdentityId } from '../state/identityState.ts';
import type { KeyedActions } from '../state/keyedActions.ts';
import { usePush } from '../state/push.tsx';
import { FailureText, IdentityChips, OPButton, OPText } from '../ui/index.ts';
import { accessOf, roleText } from './memberRules.ts';
import { sinceText } from './circleTexts.ts';
import styles from './Circles.module.css';

export interface CircleMembershipProps {
  circle: Circle;
  actions: KeyedActions;
  errorOf(key: string): string | null;
  onChanged(circle: Circle): void;
  reloadMembers(): Promise<void>;
}

/** How the member appears in the circle, or how a visitor gets in. */
export function CircleMembership({ circle, actions, errorOf, onChanged, reloadMembers }: CircleMembershipProps) {
  const { t, locale } = useTranslation();
  const store = useCircles();
  const { identities } = useIdentity();
  const push = usePush();
  const [chosen, setChosen] = useState<string | null>(null);
  const access = accessOf(circle);
  const busy = actions.isBusy();

  if (access === 'member') {
    const since = sinceText(circle.joinedUtc, locale, t);
    return (
      <section className={styles.section}>
        <OPText variant="heading">{t('app.circles.detail.appearAs')}</OPText>
        <IdentityChips
          identities={identities}
          selectedId={circle.myIdentity?.id ?? null}
          isPlaceholder={isLocalIdentityId}
          disabled={busy}
          onSelect={(identityId) => {
            if (identityId === circle.myIdentity?.id) return;
            void actions.run('identity', () => store.setIdentity(circle.id, identityId), {
              followUp: (next) => {
                onChanged(next);
                return reloadMembers();
              },
            });
          }}
        />
        <OPText variant="caption" tone="secondary">
          {roleText(circle.myRole, t)}
          {since ? ` · ${since}` : ''}
        </OPText>
        <FailureText text={errorOf('identity')} />
      </section>
    );
  }

  if (access === 'inviteOnly') {
    return (
      <OPText tone="secondary" role="note">
        {t('app.circles.detail.inviteOnly')}
      </OPText>
    );
  }

  const joinAs = chosen ?? store.defaultIdentityId;
  return (
    <section className={styles.section}>
      <OPText variant="heading">{t('app.circles.detail.joinAs')}</OPText>
      <IdentityChips identities={identities} selectedId={joinAs} isPlaceholder={isLocalIdentityId} disabled={busy} onSelect={setChosen} />
      <OPButton
        label={t('app.circles.detail.join')}
        loading={actions.isBusy('join')}
        disabled={!store.canWrite || busy}
        onPress={() =>
          void actions.run('join', () => store.join(circle.id, joinAs), {
            followUp: (next) => {
              onChanged(next);
              return push.ask();
            },
          })
        }
      />
      <FailureText text={errorOf('join')} />
    </section>
  );
}
