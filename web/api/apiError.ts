export type ApiErrorKind = 'network' | 'timeout' | 'server' | 'client' | 'parse';

export type ApiErrorKey = 'errors.network' | 'errors.server' | 'errors.generic' | 'errors.tooLarge';

export interface ApiErrorFields {
  status?: number;
  serverMessage?: string;
  code?: string;
  details?: Record<string, unknown>;
  /** A text of its own for this failure, in place of the one of its kind. */
  textKey?: ApiErrorKey;
}

/** The one failure of every backend call; `message` is a diagnostic, never shown to members. */
export class ApiError extends Error {
  override readonly name = 'ApiError';
  readonly kind: ApiErrorKind;
  readonly status: number | undefined;
  readonly serverMessage: string | undefined;
  readonly code: string | undefined;
  readonly details: Record<string, unknown> | undefined;
  /** Set when the failure has a text of its own for members (see `translationKey`). */
  readonly textKey: ApiErrorKey | undefined;

  constructor(kind: ApiErrorKind, message: string, fields: ApiErrorFields = {}) {
    super(message);
    this.kind = kind;
    this.status = fields.status;
    this.serverMessage = fields.serverMessage;
    this.code = fields.code;
    this.details = fields.details;
    this.textKey = fields.textKey;
  }

  /** The text to show when the server sent no message of its own. */
  get translationKey(): ApiErrorKey {
    if (this.textKey) return this.textKey;
    switch (this.kind) {
      case 'network':
      case 'timeout':
        return 'errors.network';
      case 'server':
        return 'errors.server';
      default:
        return 'errors.generic';
    }
  }
}

export function isApiError(error: unknown): error is ApiError {
  return error instanceof ApiError;
}

/** The backend answered that what was asked for is not there (any more): a record gone. */
export function isNotFound(error: unknown): boolean {
  return isApiError(error) && error.kind === 'client' && error.status === 404;
}
