import type { CSSProperties, ReactNode } from 'react';
import { Colors, Radius, Spacing } from './theme/tokens.ts';

export interface CardProps {
  children?: ReactNode;
  /** The border colour; the line colour unless given. */
  border?: string;
  gap?: number;
  style?: CSSProperties;
  testId?: string;
}

/** A bordered card that groups the controls of one concern. */
export function Card({ children, border = Colors.line, gap = Spacing.two, style, testId }: CardProps) {
  return (
    <section
      data-testid={testId}
      style={{
        display: 'flex',
        flexDirection: 'column',
        gap,
        padding: Spacing.three,
        borderRadius: Radius.md,
        border: `1px solid ${border}`,
        backgroundColor: Colors.fillSubtle,
        ...style,
      }}
    >
      {children}
    </section>
  );
}
