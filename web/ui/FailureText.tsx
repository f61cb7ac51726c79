import { OPButton } from './OPButton.tsx';
import { OPLink } from './OPLink.tsx';
import { OPText } from './OPText.tsx';
import { Colors } from './theme/tokens.ts';
import styles from './FailureText.module.css';

/**
 * The colour of a failure: amber (`accent`, most screens), magenta (`hero`), the light magenta
 * of `danger`, or the text colours (`primary`, `secondary`) where a failure stands in place of
 * a screen's content and says what the screen cannot show.
 */
export type FailureTone = 'accent' | 'hero' | 'danger' | 'primary' | 'secondary';

export interface FailureRetry {
  label: string;
  onPress: () => void;
  /** A secondary button (the default) or a link in the text's size. */
  as?: 'button' | 'link';
  /** The retry it started is under way: the button shows so and takes no second press. */
  busy?: boolean;
}

export interface FailureTextProps {
  /** The failure; nothing shows without one. */
  text: string | null | undefined;
  /**
   * The server's code, shown beneath the text as a quieter caption. Screens that show the
   * code in parentheses pass it inside `text` and leave this out.
   */
  code?: string | null;
  tone?: FailureTone;
  /** A caption (the default) or body text, for a failure that stands in place of a screen's content. */
  variant?: 'caption' | 'body';
  center?: boolean;
  /** A way to try again, below the failure and outside what is announced. */
  retry?: FailureRetry;
  className?: string;
  testId?: string;
}

/** The one failure line of the client: under the controls it belongs to, announced as it appears. */
export function FailureText({ text, code, tone = 'accent', variant = 'caption', center = false, retry, className, testId }: FailureTextProps) {
  if (!text) return null;
  const textTone = tone === 'danger' ? undefined : tone;
  const colour = tone === 'danger' ? { color: Colors.danger } : undefined;
  const line = code ? (
    <div role="alert" className={[styles.stack, className].filter(Boolean).join(' ')} data-testid={testId}>
      <OPText variant={variant} tone={textTone} style={colour} center={center}>
        {text}
      </OPText>
      <OPText variant="caption" tone="secondary" center={center}>
        {code}
      </OPText>
    </div>
  ) : (
    <OPText variant={variant} tone={textTone} style={colour} center={center} role="alert" className={className} data-testid={testId}>
      {text}
    </OPText>
  );
  if (!retry) return line;
  return (
    <div className={styles.withRetry}>
      {line}
      {retry.as === 'link' ? (
        <OPLink label={retry.label} onPress={retry.onPress} variant={variant} loading={retry.busy ?? false} />
      ) : (
        <OPButton variant="secondary" label={retry.label} onPress={retry.onPress} loading={retry.busy ?? false} />
      )}
    </div>
  );
}
