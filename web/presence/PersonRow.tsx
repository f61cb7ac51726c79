import type { ReactNode } from 'react';
import { IdentityAvatar, MemberText, OPText } from '../ui/index.ts';
import styles from './Presence.module.css';

export interface PersonRowProps {
  name: string;
  imageUrl: string | null;
  seed: string;
  size: number;
  caption: ReactNode;
  /** Without it the row does not react. */
  onPress?: () => void;
  trailing?: ReactNode;
  dimmed?: boolean;
}

/** One person of a list: avatar, name, a caption, and maybe a control at the end. */
export function PersonRow({ name, imageUrl, seed, size, caption, onPress, trailing, dimmed = false }: PersonRowProps) {
  const body = (
    <>
      <IdentityAvatar name={name} imageUrl={imageUrl} seed={seed} size={size} />
      <span className={styles.personText}>
        <OPText variant="bodyStrong" numberOfLines={1}>
          <MemberText text={name} />
        </OPText>
        {caption}
      </span>
      {trailing}
    </>
  );
  const row = dimmed ? `${styles.person} ${styles.dimmed}` : styles.person;
  return onPress ? (
    <button type="button" className={`${row} ${styles.pressable}`} onClick={onPress}>
      {body}
    </button>
  ) : (
    <div className={row}>{body}</div>
  );
}
