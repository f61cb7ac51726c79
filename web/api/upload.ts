import { ApiError } from './apiError.ts';
import { backendUrl, parseErrorBody, readAnswerText, startDeadline, statusKind, timeoutError } from './exchange.ts';

/** Uploads get a longer time-out than ordinary calls, but never none: a stalled one must end. */
export const UPLOAD_TIMEOUT_MS = 60_000;

const UPLOAD_FAILED = 'That picture could not be uploaded.';

/** Reads a picked picture from its local address into a blob. */
export async function uploadPart(uri: string): Promise<Blob> {
  const response = await fetch(uri);
  if (!response.ok) throw new Error(`The picked image could not be read (${response.status}).`);
  return response.blob();
}

export interface PictureUpload {
  token: string;
  /** The local address that the picture picker returned. */
  uri: string;
  /** The form part's file name, such as `profile.jpg`. */
  fileName: string;
  timeoutMs?: number;
}

/**
 * Posts a picked picture as the multipart part `file`. Apart from `request`: only the bearer
 * header (the form sets its own content type) and no report to the account standing. A
 * failed read of the picture or a broken exchange passes on the platform's own error.
 * Resolves to the parsed answer: nothing for an empty body, null for one that is not JSON.
 */
export async function uploadPicture(path: string, upload: PictureUpload): Promise<unknown> {
  const url = backendUrl(path);
  const blob = await uploadPart(upload.uri);
  const form = new FormData();
  form.append('file', blob, upload.fileName);
  const deadline = startDeadline(upload.timeoutMs ?? UPLOAD_TIMEOUT_MS);
  let status: number;
  let text: string;
  try {
    const response = await fetch(url, {
      method: 'POST',
      headers: { Authorization: `Bearer ${upload.token}` },
      body: form,
      signal: deadline.signal,
    });
    status = response.status;
    const ok = status >= 200 && status <= 299;
    // A failure keeps its status even when its body is too large to read.
    text = await readAnswerText(response, path).catch((error: unknown) => {
      if (ok || !(error instanceof ApiError)) throw error;
      return '';
    });
  } catch (error) {
    if (deadline.signal.aborted) throw timeoutError(path);
    throw error;
  } finally {
    deadline.dispose();
  }
  if (status < 200 || status > 299) {
    const { serverMessage, code } = parseErrorBody(text);
    throw new ApiError(statusKind(status), serverMessage ?? UPLOAD_FAILED, {
      status,
      ...(serverMessage === undefined ? {} : { serverMessage }),
      code: code ?? 'image_upload_failed',
    });
  }
  if (text === '') return undefined;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    return null;
  }
}
