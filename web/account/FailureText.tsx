import { OPText } from '../ui/index.ts';

/** A failure under the controls it belongs to: a caption in the accent tone, or nothing. */
export function FailureText({ text, center = false }: { text: string | null; center?: boolean }) {
  if (!text) return null;
  return (
    <OPText variant="caption" tone="accent" role="alert" center={center}>
      {text}
    </OPText>
  );
}
