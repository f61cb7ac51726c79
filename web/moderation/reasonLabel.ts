import type { Translate } from '../api/request.ts';

/** The label keys of the ten reasons of a report or a ban (names as the backend sends them, first letter lowered). */
export const REASON_LABEL_KEYS = [
  'harassment',
  'hateSpeech',
  'sexualContent',
  'violenceOrThreats',
  'spamOrScam',
  'impersonation',
  'underage',
  'illegalActivity',
  'selfHarmRisk',
  'other',
] as const;

const KNOWN = new Set<string>(REASON_LABEL_KEYS);

/** The text for a reason name such as `SpamOrScam`; a name outside the ten reads as "other". */
export function reasonLabel(reason: string | null | undefined, translate: Translate): string {
  const name = reason ? reason.charAt(0).toLowerCase() + reason.slice(1) : '';
  return translate(`app.moderation.reasons.${KNOWN.has(name) ? name : 'other'}`);
}
