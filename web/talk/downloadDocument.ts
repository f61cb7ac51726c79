import { ApiError } from '../api/apiError.ts';
import { backendUrl, parseErrorBody, readAnswerText, statusKind } from '../api/exchange.ts';
import { apiPath } from '../api/paths.ts';
import { withQuery } from '../api/query.ts';

/** The file name of a content-disposition header, quoted or not; null when there is none. */
export function dispositionFileName(header: string | null): string | null {
  if (!header) return null;
  const match = /filename\s*=\s*"?([^";]*)/i.exec(header);
  const name = match?.[1]?.trim() ?? '';
  return name === '' ? null : name;
}

/** Path separators and control characters never reach the saved file's name. */
function safeFileName(name: string): string {
  // eslint-disable-next-line no-control-regex
  const cleaned = name.replace(/[\\/\u0000-\u001f\u007f]/g, '_').trim();
  return cleaned === '' || cleaned === '.' || cleaned === '..' ? 'conversation.html' : cleaned;
}

export interface DocumentDownload {
  token: string;
  sessionId: string;
  language?: string | null;
  /** The record's title; the file is called this plus ".html" when the answer names none. */
  fallbackName: string;
}

/**
 * Fetches a record's document straight from the backend (bearer header only, no time-out,
 * no account-standing report) and saves it through the web view's download.
 */
export async function downloadConversationDocument({ token, sessionId, language, fallbackName }: DocumentDownload): Promise<string> {
  const path = withQuery(apiPath`/api/mobile/talk/sessions/${sessionId}/document`, { language: language || undefined });
  let response: Response;
  try {
    response = await fetch(backendUrl(path), { headers: { Authorization: `Bearer ${token}` } });
  } catch {
    throw new ApiError('network', `Could not reach Vantory at ${path}`);
  }
  if (!response.ok) {
    // A refusal keeps its status however large its body: that is read only up to the answer limit.
    const fields = parseErrorBody(await readAnswerText(response, path).catch(() => ''));
    throw new ApiError(statusKind(response.status), fields.serverMessage ?? `HTTP ${response.status}`, {
      status: response.status,
      ...(fields.serverMessage === undefined ? {} : { serverMessage: fields.serverMessage }),
      ...(fields.code === undefined ? {} : { code: fields.code }),
    });
  }
  const name = safeFileName(dispositionFileName(response.headers.get('content-disposition')) ?? `${fallbackName}.html`);
  const blob = await response.blob();
  const address = URL.createObjectURL(blob);
  const link = document.createElement('a');
  link.href = address;
  link.download = name;
  link.style.display = 'none';
  document.body.appendChild(link);
  try {
    link.click();
  } finally {
    link.remove();
    URL.revokeObjectURL(address);
  }
  return name;
}
