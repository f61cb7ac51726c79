import type { TranslationParams } from '../../i18n/index.ts';
import { NICKNAME_MAX, NICKNAME_MIN, type NicknameCheck } from '../../state/auth.tsx';

/** The counter shows only on the last stretch before the limit. */
export const COUNTER_HEADROOM = 8;

export interface Text {
  key: string;
  params?: TranslationParams;
}

export function showsNicknameCounter(text: string, max: number = NICKNAME_MAX): boolean {
  return text.length > max - COUNTER_HEADROOM;
}

/** The field's error, shown only once the member has left the field or tried to go on. */
export function nicknameError(check: NicknameCheck, touched: boolean): Text | null {
  if (!touched || check === 'ok') return null;
  return check === 'tooShort'
    ? { key: 'profile.nameTooShort', params: { min: NICKNAME_MIN } }
    : { key: 'profile.nameTooLong', params: { max: NICKNAME_MAX } };
}

export interface ArrivalHints {
  /** The invitation link's preview, when the new member came with one. */
  linkPreview: { target?: unknown; name?: unknown; circleName?: unknown } | null;
  /** The preview of the circle the page address names. */
  circlePreview: { name?: unknown } | null;
  /** The page address names a circle. */
  circleInAddress: boolean;
  /** A join token is known (from the address or kept from an earlier visit). */
  joinToken: boolean;
}

const named = (value: unknown): string | null => (typeof value === 'string' && value.trim() !== '' ? value : null);

/** Where the new member is arriving, in the words of the profile screen's subtitle. */
export function arrivalSubtitle({ linkPreview, circlePreview, circleInAddress, joinToken }: ArrivalHints): Text | null {
  const circleName = linkPreview?.target === 'circle' ? named(linkPreview.circleName) : null;
  if (circleName) return { key: 'profile.subtitleInCircleNamed', params: { name: circleName } };
  const person = linkPreview?.target === 'identity' ? named(linkPreview.name) : null;
  if (person) return { key: 'profile.subtitleToPerson', params: { name: person } };
  const previewName = named(circlePreview?.name);
  if (previewName) return { key: 'profile.subtitleInCircleNamed', params: { name: previewName } };
  if (circleInAddress || joinToken) return { key: 'profile.subtitleInCircle' };
  return null;
}
