import { isLocalIdentityId, type Identity } from '../state/identityState.ts';
import { IdentityAvatar } from './IdentityAvatar.tsx';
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
        const selected = identity.id === selectedId;
        const off = disabled || isLocalIdentityId(identity.id);
        return (
          <button
            key={identity.id}
            type="button"
            className={selected ? `${styles.chip} ${styles.selected}` : styles.chip}
            aria-pressed={selected}
            disabled={off}
            onClick={() => onSelect(identity.id)}
          >
            <IdentityAvatar name={identity.name} imageUrl={identity.imageUrl} seed={identity.id} size={24} />
            <OPText variant="caption" tone={selected ? 'primary' : 'secondary'}>
              {identity.name}
            </OPText>
          </button>
        );
      })}
    </div>
  );
}
