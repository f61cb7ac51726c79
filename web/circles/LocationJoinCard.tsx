import { useState } from 'react';
import type { LocationSuggestion } from '../api/circles.ts';
import { useTranslation } from '../i18n/index.ts';
import { circleTypeLabel } from './circleModel.ts';
import { useCircles } from './circles.tsx';
import { useIdentity } from '../state/identity.tsx';
import { isLocalIdentityId } from '../state/identityState.ts';
import { useKeyedActions } from '../state/keyedActions.ts';
import { isSyncedIdentityId } from '../state/playerList.ts';
import { FailureText, IdentityChips, OPButton, OPText } from '../ui/index.ts';
import styles from './Circles.module.css';

export interface LocationJoinCardProps {
  suggestion: LocationSuggestion;
}

/** The picked chip when it has reached the backend, else the selected identity, else none. */
export function joinIdentityOf(picked: string | null, selected: string | null): string | null {
  return isSyncedIdentityId(picked) ? picked : selected;
}

const ACTIONS = ['join', 'dismiss'] as const;

/** Offers to join a circle the member seems to be at. */
export function LocationJoinCard({ suggestion }: LocationJoinCardProps) {
  const { t } = useTranslation();
  const { identities, selected } = useIdentity();
  const { confirmLocation, dismissLocation } = useCircles();
  const [picked, setPicked] = useState<string | null>(null);
  // Whatever went wrong, the member can only try again: one plain message.
  const actions = useKeyedActions(() => t('errors.generic'));
  const { circle } = suggestion;
  const type = circleTypeLabel(circle.type, t);
  const joinAs = joinIdentityOf(picked, selected?.id ?? null);
  const error = ACTIONS.map((key) => actions.errorOf(key)).find((text) => text !== null) ?? null;

  const start = (key: (typeof ACTIONS)[number], action: () => Promise<unknown>) => {
    if (actions.isBusy()) return;
    for (const other of ACTIONS) if (other !== key) actions.clearError(other);
    void actions.run(key, action);
  };

  return (
    <div className={styles.panel}>
      {circle.name !== '' ? <OPText variant="bodyStrong">{t('app.circles.locationJoin.question', { name: circle.name })}</OPText> : null}
      <OPText variant="caption" tone="secondary">
        {type !== '' ? t('app.circles.locationJoin.body', { type, count: suggestion.count }) : t('app.circles.locationJoin.bodyUntyped', { count: suggestion.count })}
      </OPText>
      <OPText variant="eyebrow" tone="secondary">
        {t('app.circles.locationJoin.joinAs')}
      </OPText>
      <IdentityChips identities={identities} selectedId={joinAs} onSelect={setPicked} isPlaceholder={isLocalIdentityId} disabled={actions.isBusy()} />
      <FailureText text={error} tone="hero" />
      <div className={styles.buttons}>
        <OPButton
          label={t('app.circles.locationJoin.yes')}
          disabled={joinAs === null || (actions.isBusy() && !actions.isBusy('join'))}
          loading={actions.isBusy('join')}
          onPress={() => start('join', () => confirmLocation(circle.id, joinAs))}
        />
        <OPButton
          variant="ghost"
          label={t('app.circles.locationJoin.notNow')}
          disabled={actions.isBusy() && !actions.isBusy('dismiss')}
          loading={actions.isBusy('dismiss')}
          onPress={() => start('dismiss', () => dismissLocation(circle.id))}
        />
      </div>
    </div>
  );
}
