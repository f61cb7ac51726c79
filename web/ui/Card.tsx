import type { CSSProperties, ReactNode } from 'react';
import styles from './Card.module.css';

export interface CardProps {
  children?: ReactNode;
  /** The border colour; the line colour unless given. */
  border?: string;
  gap?: number;
  style?: CSSProperties;
  testId?: string;
}

/** A bordered card that groups the controls of one concern. */
export function Card({ children, border, gap, style, testId }: CardProps) {
  const custom = border === undefined && gap === undefined && style === undefined ? undefined : { borderColor: border, gap, ...style };
  return (
    <section data-testid={testId} className={styles.card} style={custom}>
      {children}
    </section>
  );
}
