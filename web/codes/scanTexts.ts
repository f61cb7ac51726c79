import { formatDate } from '../api/time.ts';
import { circleTypeLabel } from '../circles/circleModel.ts';
import { dotted } from '../i18n/index.ts';
import { camelKey, failureText } from './failureText.ts';
import { isQueued, type ScanEntry } from './queue.ts';
import type { BarcodeProblem, VerifiedBarcode } from './verify.ts';

// What the scan and show screens say about a code, as plain functions over the code.

type Translate = (key: string, params?: Readonly<Record<string, string | number>>) => string;

export function problemText(problem: BarcodeProblem, t: Translate): string {
  return t(`app.barcodes.problem.${camelKey(problem)}`);
}

/** "valid until 12 Mar" for a scanned code (seconds since 1970); empty when it names no readable date. */
export function scannedValidUntil(expiresAt: number, locale: string, t: Translate): string {
  const date = formatDate(expiresAt * 1000, locale, 'monthDay');
  return date === '' ? '' : t('app.barcodes.validUntil', { date });
}

/** "valid until 12 Mar 2027" for a shown code (an ISO instant); empty when it names no readable date. */
export function shownValidUntil(expiresUtc: string | null | undefined, locale: string, t: Translate): string {
  const date = formatDate(expiresUtc, locale, 'shortDate');
  return date === '' ? '' : t('app.barcodes.validUntil', { date });
}

export function previewTitle(barcode: VerifiedBarcode): string {
  return barcode.target === 'circle' ? (barcode.circleName ?? '') : barcode.name;
}

export function previewCaption(barcode: VerifiedBarcode, locale: string, t: Translate): string {
  const type = circleTypeLabel(barcode.circleType, t);
  // An inviter or a kind of circle that cannot be named leaves the invitation unsaid, not said with a hole.
  const lead =
    barcode.target !== 'circle' ? t('app.barcodes.wantsToConnect') : barcode.name !== '' && type !== '' ? t('app.barcodes.invitedTo', { name: barcode.name, type }) : '';
  return dotted([lead, scannedValidUntil(barcode.expiresAt, locale, t)]);
}

/** The name an accepted code or a scan entry goes by: the circle's, else the identity's. */
export function codeName(code: Pick<ScanEntry, 'circleName' | 'name'>): string {
  return code.circleName ?? code.name;
}

export function acceptedText(code: Pick<ScanEntry, 'circleName' | 'name'>, t: Translate): string {
  return t('app.barcodes.accepted', { name: codeName(code) });
}

/** The status line of a row in "Your scans". */
export function scanStatusText(entry: ScanEntry, t: Translate): string {
  if (isQueued(entry)) return t('app.barcodes.status.queued');
  const circle = entry.target === 'circle';
  if (entry.status === 'ok') return t(circle ? 'app.barcodes.status.joined' : 'app.barcodes.status.connected');
  if (entry.status === 'already') return t(circle ? 'app.barcodes.status.alreadyIn' : 'app.barcodes.status.alreadyConnected');
  return failureText(entry.code, entry.error, t, 'app.barcodes.failed.other');
}

/** Rows that did not take are dimmed. */
export function isFailedEntry(entry: ScanEntry): boolean {
  return !isQueued(entry) && entry.status !== 'ok' && entry.status !== 'already';
}
