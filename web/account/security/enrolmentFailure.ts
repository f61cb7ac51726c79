import { ApiError } from '../../api/request.ts';

/** A failure of the authenticator set-up: the server's words or the card's own, and the code beneath. */
export interface EnrolmentFailure {
  message: string;
  code: string | null;
}

export function enrolmentFailure(error: unknown, fallback: string): EnrolmentFailure {
  if (error instanceof ApiError) return { message: error.serverMessage || fallback, code: error.code ?? null };
  return { message: fallback, code: null };
}
