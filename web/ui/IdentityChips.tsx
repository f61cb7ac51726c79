import { useTranslation } from '../i18n/index.ts';
import { Chip } from './Chip.tsx';
import { IdentityAvatar } from './IdentityAvatar.tsx';
import styles from './Chip.module.css';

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
  const { t } = useTranslation();
  return (
    <div className={styles.row}>
      {identities.map((identity) => (
        <Chip
          key={identity.id}
          label={identity.name || t('app.identity.member')}
          memberLabel
          selected={identity.id === selectedId}
          disabled={disabled || isPlaceholder(identity.id)}
          onPress={() => onSelect(identity.id)}
          picture={<IdentityAvatar name={identity.name} imageUrl={identity.imageUrl} seed={identity.id} size={24} />}
        />
      ))}
    </div>
  );
}
