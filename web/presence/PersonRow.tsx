import type { CSSProperties, ReactNode } from 'react';
import { colorVar, IdentityAvatar, MemberText, OPText, Radius, Spacing } from '../ui/index.ts';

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

const box: CSSProperties = {
  display: 'flex',
  alignItems: 'center',
  gap: Spacing.three,
  padding: Spacing.two,
  borderRadius: Radius.md,
  backgroundColor: colorVar('fillSubtle'),
  border: 0,
  width: '100%',
  textAlign: 'inherit',
  color: 'inherit',
};

/** One person of a list: avatar, name, a caption, and maybe a control at the end. */
export function PersonRow({ name, imageUrl, seed, size, caption, onPress, trailing, dimmed = false }: PersonRowProps) {
  const body = (
    <>
      <IdentityAvatar name={name} imageUrl={imageUrl} seed={seed} size={size} />
      <span style={{ display: 'flex', flexDirection: 'column', gap: Spacing.half, flex: 1, minWidth: 0 }}>
        <OPText variant="bodyStrong" numberOfLines={1}>
          <MemberText text={name} />
        </OPText>
        {caption}
      </span>
      {trailing}
    </>
  );
  const style = { ...box, opacity: dimmed ? 0.55 : 1 };
  return onPress ? (
    <button type="button" style={{ ...style, cursor: 'pointer' }} onClick={onPress}>
      {body}
    </button>
  ) : (
    <div style={style}>{body}</div>
  );
}
