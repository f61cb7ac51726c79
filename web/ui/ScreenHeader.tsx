import type { ReactNode } from 'react';
import { BackButton } from './BackButton.tsx';
import { MemberText } from './MemberText.tsx';
import { OPText } from './OPText.tsx';
import styles from './ScreenHeader.module.css';

export interface ScreenHeaderProps {
  title: string;
  caption?: string;
  fallbackHref?: string;
  onBack?: () => void;
  action?: ReactNode;
}

export function ScreenHeader({ title, caption, fallbackHref, onBack, action }: ScreenHeaderProps) {
  return (
    <header className={styles.header}>
      <div className={styles.row}>
        <BackButton fallbackHref={fallbackHref} onPress={onBack} />
        <OPText variant="title" role="heading" aria-level={1} className={styles.title}>
          <MemberText text={title} kind="title" />
        </OPText>
        {action ? <div className={styles.action}>{action}</div> : null}
      </div>
      {caption ? (
        <OPText variant="caption" tone="secondary" className={styles.caption}>
          {caption}
        </OPText>
      ) : null}
    </header>
  );
}
