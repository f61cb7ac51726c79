import { OPText } from '../ui/index.ts';
import styles from './Connections.module.css';

/** A failure under the controls it belongs to; nothing without one. */
export function ErrorLine({ text, testId }: { text: string | null | undefined; testId?: string }) {
  if (!text) return null;
  return (
    <OPText variant="caption" role="alert" className={styles.error} data-testid={testId}>
      {text}
    </OPText>
  );
}
