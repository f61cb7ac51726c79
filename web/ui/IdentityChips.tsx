import { isLocalIdentityId, type Identity } from '../state/identityState.ts';
import { IdentityAvatar } from './IdentityAvatar.tsx';
import { MemberText } from './MemberText.tsx';
import { useInactiveControl } from './inactiveControl.ts';
import { OPText } from './OPText.tsx';
import styles from './IdentityChips.module.css';

export interface IdentityChipsProps {
  identities: readonly Identity[];
  selectedId: string | null;
  onSelect: (id: string) => void;
  disabled?: boolean;
}

/** Picks the identity to act as. A placeholder has no backend record yet, so it cannot be picked. */
export function IdentityChips({ identities, selectedId, onSelect, disabled = false }: IdentityChipsProps) {
  return (
    <div className={styles.row}>
      {identities.map((identity) => {
        const off = disabled || isLocalIdentityId(identity.id);
        return <IdentityChip key={identity.id} identity={identity} selected={identity.id === selectedId} off={off} onSelect={onSelect} />;
      })}
    </div>
  );
}

function IdentityChip({ identity, selected, off, onSelect }: { identity: Identity; selected: boolean; off: boolean; onSelect: (id: string) => void }) {
  const inactiveProps = useInactiveControl(off);
  return (
    <button
      type="button"
      className={selected ? `${styles.chip} ${styles.selected}` : styles.chip}
      aria-pressed={selected}
      {...inactiveProps}
      onClick={off ? undefined : () => onSelect(identity.id)}
    >
      <IdentityAvatar name={identity.name} imageUrl={identity.imageUrl} seed={identity.id} size={24} />
      <OPText variant="caption" tone={selected ? 'primary' : 'secondary'}>
        <MemberText text={identity.name} />
      </OPText>
    </button>
  );
}
