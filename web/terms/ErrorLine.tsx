import { OPText } from '../ui/index.ts';

/** A failure under the control it belongs to, in the accent tone. */
export function ErrorLine({ text }: { text: string | null }) {
  return text ? (
    <OPText variant="caption" tone="accent" role="alert">
      {text}
    </OPText>
  ) : null;
}
