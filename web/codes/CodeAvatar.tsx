import { IdentityAvatar } from '../ui/index.ts';
import styles from './Codes.module.css';

export interface CodeAvatarProps {
  /** The code's JPEG thumbnail as a data address, if it carries one. */
  thumbnailUri: string | null;
  name: string;
  seed: string;
  size: number;
}

/** A code's round thumbnail, else the avatar drawn from its name. */
export function CodeAvatar({ thumbnailUri, name, seed, size }: CodeAvatarProps) {
  if (thumbnailUri === null) return <IdentityAvatar name={name} seed={seed} size={size} />;
  return (
    <img
      src={thumbnailUri}
      alt={name}
      width={size}
      height={size}
      className={styles.thumbnail}
      style={{ width: size, height: size }}
    />
  );
}
