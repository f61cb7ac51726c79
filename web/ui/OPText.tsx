import { createElement, type CSSProperties, type HTMLAttributes, type ReactNode, type Ref } from 'react';
import { balanceBidiControls } from '../i18n/bidi.ts';
import { clampText } from '../i18n/clampText.ts';
import { useKitLocale, textAlignFor } from './locale.ts';
import { PLATFORM_FONT_STACK } from './theme/cssVariables.ts';
import { fontFamilyFor, isCursiveScript, Type, type TypeVariant } from './theme/tokens.ts';
import styles from './OPText.module.css';

export type TextTone = 'primary' | 'secondary' | 'hero' | 'accent' | 'onAccent' | 'link';

export interface OPTextProps extends Omit<HTMLAttributes<HTMLSpanElement>, 'style'> {
  variant?: TypeVariant;
  tone?: TextTone;
  center?: boolean;
  style?: CSSProperties;
  /** Lines shown before the text is cut with an ellipsis. */
  numberOfLines?: number;
  onPress?: () => void;
  ref?: Ref<HTMLSpanElement>;
}

/**
 * The most characters a text shows, whatever it is: far above any text of ours. Texts that
 * the backend sends are clamped tighter where they are shown (`MemberText`).
 */
const SHOWN_TEXT_MAX = 10_000;

// A text reaches the screen clamped, and without direction controls that could reorder what
// stands around it (members' texts arrive here inside our sentences and on their own).
function shownPiece(child: ReactNode): ReactNode {
  return typeof child === 'string' ? balanceBidiControls(clampText(child, SHOWN_TEXT_MAX)) : child;
}

/**
 * The per-instance part of a text's style: what depends on the locale and on `center`.
 * The variant and tone come from classes; the caller's style goes last and wins.
 */
export function localeTextStyle(locale: string, rtl: boolean, variant: TypeVariant, center: boolean): CSSProperties {
  const style: CSSProperties = { textAlign: textAlignFor(rtl, center) };
  if (fontFamilyFor(Type[variant].weight, locale) === undefined) style.fontFamily = PLATFORM_FONT_STACK;
  if (isCursiveScript(locale)) style.letterSpacing = 0;
  return style;
}

export function OPText({
  variant = 'body',
  tone = 'primary',
  center = false,
  style,
  numberOfLines,
  onPress,
  className,
  children,
  ref,
  ...rest
}: OPTextProps) {
  const { locale, rtl } = useKitLocale();
  const lines = numberOfLines && numberOfLines > 0 ? numberOfLines : undefined;
  const classes = [
    styles.text,
    styles[variant],
    styles[tone],
    lines === 1 ? styles.oneLine : lines ? styles.clamped : '',
    onPress ? styles.pressable : '',
    className ?? '',
  ].filter(Boolean);
  // Children go on as separate arguments, so a sentence written as several pieces stays static children.
  const pieces = Array.isArray(children) ? (children as ReactNode[]).map(shownPiece) : [shownPiece(children)];
  return createElement(
    'span',
    {
      ref,
      className: classes.join(' '),
      style: {
        ...localeTextStyle(locale, rtl, variant, center),
        ...(lines && lines > 1 ? { WebkitLineClamp: lines } : null),
        ...style,
      },
      onClick: onPress,
      ...rest,
    },
    ...pieces,
  );
}
