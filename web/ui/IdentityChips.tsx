import { IdentityAvatar } from './IdentityAvatar.tsx';
import { MemberText } from './MemberText.tsx';
import { useInactiveControl } from './inactiveControl.ts';
import { OPText } from './OPText.tsx';
import styles from './IdentityChips.module.css';

/** What a chip shows of an identity. */
export interface ChipIdentity {
  id: string;
  name: string;
  imageUrl: string | null;
}

export interface IdentityChipsProps {
  identities: readonly ChipIdentity[];
  selectedId: string | null;
  onSelect: (id: string) => void;
  /** Whether an id is a placeholder's, which has no backend record yet and so cannot be picked. */
  isPlaceholder: (id: string) => boolean;
  disabled?: boolean;
}

/** Picks the identity to act as. */
export function IdentityChips({ identities, selectedId, onSelect, isPlaceholder, disabled = false }: IdentityChipsProps) {
  return (
    <div className={styles.row}>
      {identities.map((identity) => {
        const off = disabled || isPlaceholder(identity.id);
        return <IdentityChip key={identity.id} identity={identity} selected={identity.id === selectedId} off={off} onSelect={onSelect} />;
      })}
    </div>
  );
}

function IdentityChip({ identity, selected, off, onSelect }: { identity: ChipIdentity; selected: boolean; off: boolean; onSelect: (id: string) => void }) {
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
