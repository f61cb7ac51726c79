import { useState, type CSSProperties } from 'react';
import { avatarColour, hasPictureFailed, initialsOf, notePictureFailed } from './avatar.ts';
import { memberText } from './MemberText.tsx';
import { OPText } from './OPText.tsx';
import { Spinner } from './Spinner.tsx';
import { Colors } from './theme/tokens.ts';
import { useInactiveControl } from './inactiveControl.ts';
import { usePressed } from './usePressed.ts';
import { useKitLocale } from './locale.ts';
import styles from './Avatar.module.css';

export interface IdentityAvatarProps {
  name: string;
  imageUrl?: string | null;
  seed?: string | null;
  size?: number;
  style?: CSSProperties;
  onLoad?: () => void;
}

export function IdentityAvatar({ name: given, imageUrl, seed, size = 48, style, onLoad }: IdentityAvatarProps) {
  const name = memberText(given);
  // Re-render when this picture fails; the failure itself is kept for the URL.
  const [, setFailedUrl] = useState<string | null>(null);
  const showPicture = !!imageUrl && !hasPictureFailed(imageUrl);
  const box: CSSProperties = { width: size, height: size, ...style };

  if (showPicture) {
    return (
      <span className={styles.avatar} style={box}>
        <img
          key={imageUrl}
          className={styles.picture}
          src={imageUrl}
          alt={name}
          onLoad={onLoad}
          onError={() => {
            notePictureFailed(imageUrl);
            setFailedUrl(imageUrl);
          }}
        />
      </span>
    );
  }
  return (
    <span
      className={styles.avatar}
      style={{ ...box, backgroundColor: avatarColour(seed || given) }}
      role="img"
      aria-label={name}
      data-testid="avatar-initials"
    >
      <OPText
        variant="bodyStrong"
        center
        aria-hidden="true"
        className={styles.initials}
        style={{ fontSize: 0.38 * size, lineHeight: `${0.44 * size}px` }}
      >
        {initialsOf(name)}
      </OPText>
    </span>
  );
}

export interface EditableAvatarProps {
  name: string;
  imageUrl?: string | null;
  seed?: string | null;
  size?: number;
  accessibilityLabel?: string;
  busy?: boolean;
  disabled?: boolean;
  /** Pressing does nothing, but the avatar still looks editable. */
  blocked?: boolean;
  onPress?: () => void;
  style?: CSSProperties;
}

/** The "Edit" strip scales with the avatar but stays legible on small ones. */
export function editStripMetrics(size: number): { height: number; fontSize: number; lineHeight: number } {
  const fontSize = Math.max(8, Math.round(0.14 * size));
  return { height: Math.max(13, Math.round(0.26 * size)), fontSize, lineHeight: Math.round(1.3 * fontSize) };
}

export function EditableAvatar({
  name,
  imageUrl,
  seed,
  size = 88,
  accessibilityLabel,
  busy = false,
  disabled = false,
  blocked = false,
  onPress,
  style,
}: EditableAvatarProps) {
  const { t } = useKitLocale();
  const pressable = !disabled && !busy && !blocked;
  const [pressed, pressHandlers] = usePressed(pressable);
  const inactiveProps = useInactiveControl(disabled, busy);
  const strip = editStripMetrics(size);
  return (
    <button
      type="button"
      className={`${styles.editable} ${pressed ? styles.pressed : ''}`}
      style={{ width: size, height: size, ...style }}
      aria-label={accessibilityLabel ?? name}
      {...inactiveProps}
      aria-busy={busy}
      onClick={pressable ? onPress : undefined}
      {...pressHandlers}
    >
      <IdentityAvatar name={name} imageUrl={imageUrl} seed={seed} size={size} />
      {busy ? (
        <span className={styles.busy}>
          <Spinner color={Colors.text} />
        </span>
      ) : disabled ? null : (
        <span className={styles.strip} style={{ height: strip.height }} aria-hidden="true">
          <OPText
            variant="caption"
            center
            numberOfLines={1}
            style={{ fontSize: strip.fontSize, lineHeight: `${strip.lineHeight}px` }}
          >
            {t('common.edit')}
          </OPText>
        </span>
      )}
    </button>
  );
}
