import { OPText } from '../ui/index.ts';
import styles from './Circles.module.css';

/** A failure under the controls it belongs to. */
export function ActionError({ text }: { text: string | null }) {
  if (text === null) return null;
  return (
    <OPText variant="caption" className={styles.error} role="alert">
      {text}
    </OPText>
  );
}
