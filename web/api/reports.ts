import { answerOf, key, or, shape, text, type Read } from './answer.ts';
import { instant } from './instant.ts';
import { request } from './request.ts';

/** Every report and every ban names one of these, in this order. */
export const REPORT_REASONS = [
  'Harassment',
  'HateSpeech',
  'SexualContent',
  'ViolenceOrThreats',
  'SpamOrScam',
  'Impersonation',
  'Underage',
  'IllegalActivity',
  'SelfHarmRisk',
  'Other',
] as const;

export type ReportReason = (typeof REPORT_REASONS)[number];

export interface ConnectionReport {
  connectionId: string;
  /** The selected identity; a placeholder that never reached the backend is sent as null. */
  identityId: string | null;
  reason: ReportReason;
  details?: string;
  potentiallyCriminal: boolean;
  locale: string;
}

export const readFiledReport = shape({ id: key(text), createdUtc: or(instant, '') });
export type FiledReport = Read<typeof readFiledReport>;

/** Builds the report body: a report is only ever filed together with a block. */
export function reportBody(report: ConnectionReport): Record<string, unknown> {
  const details = report.details?.trim() ?? '';
  const identityId = report.identityId && !report.identityId.startsWith('local-') ? report.identityId : null;
  return {
    connectionId: report.connectionId,
    reporterIdentityId: identityId,
    reason: report.reason,
    ...(details === '' ? {} : { details }),
    potentiallyCriminal: report.potentiallyCriminal,
    blocked: true,
    locale: report.locale,
    context: 'connection',
  };
}

export async function fileReport(token: string, report: ConnectionReport): Promise<FiledReport> {
  return answerOf(readFiledReport, await request('/api/mobile/reports', { method: 'POST', token, body: reportBody(report) }), 'a filed report');
}
