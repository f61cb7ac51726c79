import { Colors, OPText } from '../ui/index.ts';

/** A failure under the controls it belongs to; nothing without one. */
export function ErrorLine({ text, testId }: { text: string | null | undefined; testId?: string }) {
  if (!text) return null;
  return (
    <OPText variant="caption" role="alert" style={{ color: Colors.danger }} data-testid={testId}>
      {text}
    </OPText>
  );
}
