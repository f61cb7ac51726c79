import { failureOf } from '../api/errorText.ts';
import { t } from '../i18n/index.ts';

// On its own so that the sign-in store, which secures the account of a refused sign-in with
// its claim token, does not carry the identity state's code into the first screen.

export type ClaimResult =
  | { ok: true; warning?: string }
  | { ok: false; error: string; code?: string };

/** The text of a failed claim: the server's words, else one that says whether the claim may have happened. */
export function claimFailure(error: unknown): ClaimResult {
  const { text, code } = failureOf(error, {
    unsaid: ({ kind }) => t(kind === 'timeout' ? 'app.identity.claimTimeout' : kind === 'server' ? 'app.identity.claimServer' : 'app.identity.claimFailed'),
    fallback: t('app.identity.claimUnreachable'),
  });
  return code === null ? { ok: false, error: text } : { ok: false, error: text, code };
}
