import type { ReactNode, Ref } from 'react';
import { FailureText } from './FailureText.tsx';
import { OPText, type TextTone } from './OPText.tsx';
import { Spinner } from './Spinner.tsx';
import { Colors } from './theme/tokens.ts';
import styles from './ChoiceRow.module.css';

export interface ChoiceFrameProps {
  /** What the head shows; pressing it opens and closes the options. */
  head: ReactNode;
  open: boolean;
  onToggle: () => void;
  /** The failure of the row's last save, below the frame in the accent tone. */
  error?: string | null;
  /** The options, shown while open. */
  children?: ReactNode;
  /** The head button, for a row that hands the focus back to it when a choice closes the options. */
  headRef?: Ref<HTMLButtonElement>;
}

/** The frame of a row that opens its options under a head; its error stands below it. */
export function ChoiceFrame({ head, open, onToggle, error, children, headRef }: ChoiceFrameProps) {
  return (
    <div>
      <div className={styles.frame}>
        <button ref={headRef} type="button" className={styles.head} aria-expanded={open} onClick={onToggle}>
          {head}
        </button>
        {open ? <div className={styles.options}>{children}</div> : null}
      </div>
      <FailureText text={error} className={styles.error} />
    </div>
  );
}

/** The value at the right of a head: an activity indicator while the row saves. */
export function ChoiceValue({ busy, text, tone }: { busy: boolean; text: string; tone: TextTone }) {
  return (
    <span className={styles.value}>
      {busy ? (
        <Spinner color={Colors.textSecondary} />
      ) : (
        <OPText variant="body" tone={tone} numberOfLines={1}>
          {text}
        </OPText>
      )}
    </span>
  );
}

/** The usual head: the title, and the value at the right. */
export function ChoiceHead({ title, value }: { title: string; value: ReactNode }) {
  return (
    <>
      <span className={styles.headText}>
        <OPText variant="bodyStrong">{title}</OPText>
      </span>
      {value}
    </>
  );
}
