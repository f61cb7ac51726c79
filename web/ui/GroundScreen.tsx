import type { CSSProperties, HTMLAttributes, ReactNode, Ref } from 'react';
import styles from './GroundScreen.module.css';

export type Edge = 'top' | 'bottom' | 'left' | 'right';
export const ALL_EDGES: readonly Edge[] = ['top', 'bottom', 'left', 'right'];

export interface GroundScreenProps extends Omit<HTMLAttributes<HTMLDivElement>, 'style'> {
  children?: ReactNode;
  /** Full-width content above the column, for pictures that run edge to edge. */
  bleed?: ReactNode;
  style?: CSSProperties;
  edges?: readonly Edge[];
  /** Without the two background discs. */
  plain?: boolean;
}

export function GroundScreen({ children, bleed, style, edges = ALL_EDGES, plain = false, className, ...rest }: GroundScreenProps) {
  return (
    <div className={[styles.root, className ?? ''].filter(Boolean).join(' ')} {...rest}>
      {plain ? null : (
        <>
          <div className={`${styles.disc} ${styles.discTop}`} aria-hidden="true" />
          <div className={`${styles.disc} ${styles.discBottom}`} aria-hidden="true" />
        </>
      )}
      <div className={[styles.safe, ...edges.map((edge) => styles[edge])].join(' ')}>
        {bleed ? <div className={styles.bleed}>{bleed}</div> : null}
        <div className={styles.content} style={style}>
          {children}
        </div>
      </div>
    </div>
  );
}

export interface KeyboardScreenProps extends Omit<GroundScreenProps, 'children'> {
  children?: ReactNode;
  footer?: ReactNode;
  /** The caller's own class for the scrolling content, beside the kit's. */
  contentClassName?: string;
  scrollRef?: Ref<HTMLDivElement>;
}

/** A form screen: the content scrolls, the footer stays at the bottom. */
export function KeyboardScreen({ children, footer, contentClassName, scrollRef, edges, ...ground }: KeyboardScreenProps) {
  return (
    <GroundScreen edges={edges} {...ground}>
      <div className={styles.scroll} ref={scrollRef}>
        <div className={contentClassName ? `${styles.scrollContent} ${contentClassName}` : styles.scrollContent}>
          {children}
        </div>
      </div>
      {footer ? <div className={styles.footer}>{footer}</div> : null}
    </GroundScreen>
  );
}
