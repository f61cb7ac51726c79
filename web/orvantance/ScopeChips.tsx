import type { ReactNode } from 'react';
import type { OrvantanceScope } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { isLocalIdentityId, useIdentity } from '../state/identity.tsx';
import { Chip, IdentityAvatar, OPText } from '../ui/index.ts';
import type { AccountLevel, CircleLevel } from './scope.ts';
import type { ScreenScope } from './useScopeChoosers.ts';
import styles from './Orvantance.module.css';

export interface ExtraChipProps {
  icon: ReactNode;
  label: string;
  active: boolean;
  onPress: () => void;
}

/** A chip after the scope chips that switches a screen to another content (the whole vocabulary). */
export function ExtraChip({ icon, label, active, onPress }: ExtraChipProps) {
  return <Chip label={label} selected={active} onPress={onPress} picture={icon} />;
}

function ForCaption() {
  const { t } = useTranslation();
  return (
    <OPText variant="caption" tone="secondary">
      {t('app.orvantance.scopeFor')}
    </OPText>
  );
}

export interface ScopeChipsProps {
  scope: OrvantanceScope | null;
  onLevel: (level: AccountLevel) => void;
  short?: boolean;
  trailing?: ReactNode;
  browsing?: boolean;
}

/** For the selected identity or for the account's defaults. */
export function ScopeChips({ scope, onLevel, short = false, trailing, browsing = false }: ScopeChipsProps) {
  const { t } = useTranslation();
  const { selected } = useIdentity();
  const identitySelected = selected !== null && scope?.scopeKind === 'Identity' && !browsing;
  return (
    <div className={styles.chips}>
      <ForCaption />
      {selected ? (
        <Chip
          label={selected.name || t('app.identity.member')}
          memberLabel
          selected={identitySelected}
          disabled={isLocalIdentityId(selected.id)}
          onPress={() => onLevel('identity')}
          picture={<IdentityAvatar name={selected.name} imageUrl={selected.imageUrl} seed={selected.id} size={22} />}
        />
      ) : null}
      <Chip
        label={t(short ? 'app.orvantance.scopeDefaults' : 'app.orvantance.accountDefaults')}
        selected={!browsing && !identitySelected}
        onPress={() => onLevel('member')}
      />
      {trailing}
    </div>
  );
}

export interface CircleScopeChipsProps {
  scope: OrvantanceScope | null;
  /** The identity the member uses in the circle. */
  identityId: string | null;
  onLevel: (level: CircleLevel) => void;
  trailing?: ReactNode;
  browsing?: boolean;
}

/** For the circle membership, for the identity used in the circle, or for the account's defaults. */
export function CircleScopeChips({ scope, identityId, onLevel, trailing, browsing = false }: CircleScopeChipsProps) {
  const { t } = useTranslation();
  const { identities } = useIdentity();
  const identity = identityId === null ? undefined : identities.find((i) => i.id === identityId);
  const kind = browsing ? null : (scope?.scopeKind ?? null);
  return (
    <div className={styles.chips}>
      <ForCaption />
      <Chip label={t('app.orvantance.scopeCircle')} selected={kind === 'CircleMembership'} onPress={() => onLevel('circle')} />
      {identity ? (
        <Chip
          label={identity.name || t('app.identity.member')}
          memberLabel
          selected={kind === 'Identity'}
          onPress={() => onLevel('identity')}
          picture={<IdentityAvatar name={identity.name} imageUrl={identity.imageUrl} seed={identity.id} size={22} />}
          pictureOnly
        />
      ) : null}
      <Chip label={t('app.orvantance.scopeDefaults')} selected={kind === 'Member'} onPress={() => onLevel('member')} />
      {trailing}
    </div>
  );
}

/** The chips of a settings screen: the circle's in a circle, none nearby, else the account's. */
export function ScreenScopeChips({ screen }: { screen: ScreenScope }) {
  const { setup, scope, circleChooser, accountChooser } = screen;
  if (setup.circle) return <CircleScopeChips scope={scope} identityId={setup.circle.identityId} onLevel={circleChooser.setLevel} />;
  return setup.nearby ? null : <ScopeChips scope={scope} onLevel={accountChooser.setLevel} />;
}
