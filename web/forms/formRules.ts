// The rules the sign-in forms (account, security, recovery, the claim) apply before anything
// is sent. The backend judges again; these only decide which buttons are enabled and what is said.

/** A phone number long enough to send a code to: at least 8 characters, trimmed. */
export const PHONE_TEXT_MIN = 8;
/** Phone codes have at least 4 characters and at most 8. */
export const PHONE_CODE_MIN = 4;
export const PHONE_CODE_MAX = 8;
/** Authenticator codes are 6 digits; one blank in the middle still fits. */
export const AUTHENTICATOR_CODE_MIN = 6;
export const AUTHENTICATOR_CODE_MAX = 7;
/** A password changed inside the account, and one set through recovery. */
export const ACCOUNT_PASSWORD_MIN = 8;
export const RECOVERY_PASSWORD_MIN = 6;

export function phoneTextReady(text: string): boolean {
  return text.trim().length >= PHONE_TEXT_MIN;
}

export function codeReady(code: string, min: number): boolean {
  return code.trim().length >= min;
}

/** The repeat field says the two differ only once something is typed in it. */
export function passwordsDiffer(password: string, repeat: string): boolean {
  return repeat !== '' && repeat !== password;
}

/** A new password long enough for its road and typed twice alike. */
export function newPasswordReady(password: string, repeat: string, min: number): boolean {
  return password.length >= min && password === repeat;
}

/** The claim of a nickname-only account: an address with the at sign and a password of 8. */
export function claimReady(email: string, password: string): boolean {
  return email.includes('@') && password.length >= ACCOUNT_PASSWORD_MIN;
}

/** A key shown in groups goes to the clipboard without its blanks. */
export function keyForClipboard(key: string): string {
  return key.replace(/\s+/g, '');
}
