import type { TypeVariant } from '../ui/index.ts';
import { dotted, inSentence } from '../i18n/index.ts';
import { MemberText, OPText } from '../ui/index.ts';

export interface TermNameProps {
  name: string;
  count?: number;
  note?: string | null;
  variant?: TypeVariant;
}

/** A term's name with how many members list it, and an optional note beside it. */
export function TermName({ name, count = 0, note, variant = 'bodyStrong' }: TermNameProps) {
  // Without a name, its count and note would stand alone: " (3)".
  if (name === '') return null;
  return (
    <OPText variant={variant}>
      {count > 0 ? `${inSentence(name)} (${count})` : <MemberText text={name} />}
      {note ? (
        <OPText variant="caption" tone="secondary">
          {` - ${note}`}
        </OPText>
      ) : null}
    </OPText>
  );
}

/** Small secondary facts about a term, joined by middle dots; nothing when none is left. */
export function TermAside({ parts }: { parts: ReadonlyArray<string | null | undefined | false> }) {
  const shown = dotted(parts);
  if (shown === '') return null;
  return (
    <OPText variant="caption" tone="secondary">
      {shown}
    </OPText>
  );
}
