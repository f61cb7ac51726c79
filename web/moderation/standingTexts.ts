import { formatDate } from '../api/time.ts';
import type { TranslationParams } from '../i18n/index.ts';
import type { Ban } from '../api/ban.ts';
import { reasonLabel } from './reasonLabel.ts';

/** Where a member writes when the backend names no support address of its own (a setting). */
export const DEFAULT_SUPPORT_EMAIL = 'support@orvantancepellit.com';

export type Translate = (key: string, params?: TranslationParams) => string;

/** A backend timestamp as a long date with a short time in the locale; empty for one that is no time. */
export function formatStandingDate(utc: string | null | undefined, locale: string): string {
  return formatDate(utc, locale, 'longDateTime');
}

export interface SuspendedTexts {
  title: string;
  reason: string;
  reasonText: string | null;
  body: string;
  /** What the appeal part shows: the appeal sent, the form, or nothing (no appeal possible). */
  appeal: 'filed' | 'form' | null;
}

/** The texts of the suspended sheet for a ban. */
export function suspendedTexts(ban: Ban, t: Translate, locale: string, supportEmail: string): SuspendedTexts {
  const appealable = ban.appealable === true;
  let body: string;
  if (ban.permanent) {
    // The permanent text points to the appeal form below; without one it names the address instead.
    body = appealable
      ? t('app.moderation.suspendedPermanentBody')
      : t('app.moderation.suspendedPermanentNoAppealBody', { email: supportEmail });
  } else {
    const rest = appealable
      ? t('app.moderation.suspendedTemporaryAppealBody')
      : t('app.moderation.suspendedTemporaryBody', { email: supportEmail });
    const until = formatStandingDate(ban.endsUtc, locale);
    body = until ? `${t('app.moderation.suspendedUntil', { date: until })} ${rest}` : rest;
  }
  return {
    title: t(ban.permanent ? 'app.moderation.suspendedPermanentTitle' : 'app.moderation.suspendedTitle'),
    reason: t('app.moderation.suspendedReason', { reason: reasonLabel(ban.reason, t) }),
    reasonText: ban.reasonText ? ban.reasonText : null,
    body,
    appeal: appealable ? (ban.appeal ? 'filed' : 'form') : null,
  };
}
