import { balanceBidiControls } from '../i18n/bidi.ts';
import { clampText } from '../i18n/clampText.ts';

export type MemberTextKind = 'name' | 'title' | 'body';

/**
 * The most characters shown of a text of each kind that the backend sends (what members
 * wrote, or its own texts about them); longer ones end in an ellipsis.
 */
export const MEMBER_TEXT_MAX: Readonly<Record<MemberTextKind, number>> = { name: 120, title: 300, body: 4000 };

/** Such a text as it may be shown: clamped, with no direction control that reaches beyond it. */
export function memberText(text: string | null | undefined, kind: MemberTextKind = 'name'): string {
  return balanceBidiControls(clampText(text ?? '', MEMBER_TEXT_MAX[kind]));
}

export interface MemberTextProps {
  text: string | null | undefined;
  kind?: MemberTextKind;
}

/**
 * Such a text inside a line of ours: isolated, so it reads in its own direction (an Arabic
 * name in an English line, or the reverse) and leaves the order of the line around it alone.
 */
export function MemberText({ text, kind = 'name' }: MemberTextProps) {
  return <bdi>{memberText(text, kind)}</bdi>;
}
