import { randomBytes, randomInt } from 'node:crypto';
import { HttpError } from './http.ts';
import { passwordMatches } from './passwords.ts';
import type { MemoryStore } from './store.ts';
import { totpMatches } from './totp.ts';

// The account behind every player: what the sign-in, account, recovery and verification
// resources read and change. One record per player, so every write shows in the next
// status answer.

export const TWO_FACTOR_METHODS = ['authenticator', 'sms', 'whatsapp'] as const;
export type TwoFactorMethod = (typeof TWO_FACTOR_METHODS)[number];
export type PhoneChannel = 'sms' | 'whatsapp';

/**
 * The code every phone code of this backend is (it sends no text message, and its status
 * says so), and the authenticator code of an account a test made without a key.
 */
export const DEFAULT_CODE = '123456';

export interface BirthChart {
  birthTimeLocal: string;
  birthPlace: string;
  latitude: number | null;
  longitude: number | null;
  timeZoneId: string | null;
  placeResolved: boolean;
}

export type VerificationStatus = 'verified' | 'started' | 'needs_review' | 'failed';

export interface Verification {
  status: VerificationStatus | null;
  identityId: string | null;
  verifiedIdentityId: string | null;
  failureReason: string | null;
  blocked: 'attempts_exhausted' | 'not_configured' | null;
  attemptsLeft: number;
  /** What the provider will have decided by the next look (set by a test). */
  pendingResult: { status: Exclude<VerificationStatus, 'started'>; failureReason: string | null } | null;
}

export interface Account {
  playerId: string;
  imageUrl: string | null;
  email: string | null;
  emailConfirmed: boolean;
  pendingEmail: string | null;
  /** The salted hash of the password, never the password itself. */
  passwordHash: string | null;
  claimToken: string | null;
  finishedSetup: boolean;
  /** The authenticator first when on, then at most one phone channel. */
  twoFactorMethods: TwoFactorMethod[];
  twoFactorCode: string;
  /** The authenticator's base32 key; null for one a test switched on without a key. */
  totpSecret: string | null;
  pendingTotpSecret: string | null;
  recoveryCodes: string[];
  phone: string | null;
  phoneConfirmed: boolean;
  /** The details are right but no player stands behind them (an unfinished web sign-up). */
  noPlayer: boolean;
  country: string | null;
  birthDate: string | null;
  birthDateCorrected: boolean;
  birthChart: BirthChart | null;
  wantsNewsletter: boolean;
  notifyDirectMessages: boolean;
  notifyDirectCalls: boolean;
  verification: Verification;
}

export function newAccount(playerId: string, init: Partial<Account> = {}): Account {
  return {
    playerId,
    imageUrl: null,
    email: null,
    emailConfirmed: false,
    pendingEmail: null,
    passwordHash: null,
    claimToken: null,
    finishedSetup: false,
    twoFactorMethods: [],
    twoFactorCode: DEFAULT_CODE,
    totpSecret: null,
    pendingTotpSecret: null,
    recoveryCodes: [],
    phone: null,
    phoneConfirmed: false,
    noPlayer: false,
    country: null,
    birthDate: null,
    birthDateCorrected: false,
    birthChart: null,
    wantsNewsletter: false,
    notifyDirectMessages: true,
    notifyDirectCalls: true,
    verification: {
      status: null,
      identityId: null,
      verifiedIdentityId: null,
      failureReason: null,
      blocked: null,
      attemptsLeft: 3,
      pendingResult: null,
    },
    ...init,
  };
}

/** One mail the backend would have sent: a confirmation of an address, or a reset link. */
export interface Mail {
  to: string;
  kind: 'confirm' | 'reset';
  code: string;
  /** Where the mail's link leads: a path of the web client for a reset. */
  link: string | null;
}

/** One text message the backend would have sent (it sends none: the code is the fixed one). */
export interface TextMessage {
  to: string;
  channel: PhoneChannel;
  purpose: 'verify' | 'twoFactor' | 'recovery';
}

interface AccountState {
  accounts: Map<string, Account>;
  mail: Mail[];
  texts: TextMessage[];
  /** One-time codes that set a new password: from a reset mail or a checked phone code. */
  resetCodes: Map<string, string>;
  /** Players a recovery code went out to, by phone number. */
  recoveryTexts: Map<string, string>;
  pings: string[];
}

export interface Accounts {
  /** The player's account; players made through the token control get theirs on first use. */
  of(playerId: string): Account;
  add(account: Account): void;
  all(): Account[];
  byEmail(email: string): Account | undefined;
  byVerifiedPhone(phone: string): Account | undefined;
  state(): AccountState;
  send(mail: Omit<Mail, 'code'>): string;
  text(message: TextMessage): void;
}

export function sameEmail(a: string | null, b: string): boolean {
  return a !== null && a.toLowerCase() === b.toLowerCase();
}

/** A phone number as it is stored: the digits with a leading plus, blanks and punctuation dropped. */
export function normalPhone(raw: string): string {
  const trimmed = raw.trim();
  const digits = trimmed.replace(/\D/g, '');
  return `+${trimmed.startsWith('00') ? digits.slice(2) : digits}`;
}

export function isPhoneNumber(raw: string): boolean {
  return /^\+?[\d\s()-]{7,}$/.test(raw.trim()) && /^\+[1-9]\d{6,14}$/.test(normalPhone(raw));
}

export function maskedPhone(phone: string | null): string | null {
  return phone === null ? null : `••• ${phone.slice(-2)}`;
}

export function phoneChannelOf(account: Account): PhoneChannel | null {
  return (account.twoFactorMethods.find((m) => m !== 'authenticator') as PhoneChannel | undefined) ?? null;
}

export function newCode(bytes = 18): string {
  return randomBytes(bytes).toString('base64url');
}

/** Ten codes of the form `xxxx-xxxx`, each good for one sign-in. */
export function newRecoveryCodes(): string[] {
  const alphabet = 'abcdefghjkmnpqrstuvwxyz23456789';
  const part = () => Array.from({ length: 4 }, () => alphabet[randomInt(alphabet.length)]).join('');
  return Array.from({ length: 10 }, () => `${part()}-${part()}`);
}

/**
 * Whether `code` proves one of the account's second factors: the authenticator's code, a
 * phone code (while the phone factor is on), or an unused recovery code, which is used up.
 */
export function secondFactorMatches(account: Account, raw: string, { recovery = true } = {}): boolean {
  const code = raw.trim();
  if (code === '') return false;
  const methods = account.twoFactorMethods;
  if (methods.includes('authenticator')) {
    if (account.totpSecret !== null ? totpMatches(account.totpSecret, code) : code === account.twoFactorCode) return true;
  }
  if (phoneChannelOf(account) !== null && code === account.twoFactorCode) return true;
  if (!recovery) return false;
  const index = account.recoveryCodes.indexOf(code.toLowerCase());
  if (index === -1) return false;
  account.recoveryCodes.splice(index, 1);
  return true;
}

export function requirePassword(account: Account, password: string | undefined): void {
  if (!passwordMatches(password ?? '', account.passwordHash)) {
    throw new HttpError(400, 'That password is not right.', 'invalid_password');
  }
}

function createAccounts(store: MemoryStore): Accounts {
  const state = store.slice<AccountState>('accounts', () => ({
    accounts: new Map(),
    mail: [],
    texts: [],
    resetCodes: new Map(),
    recoveryTexts: new Map(),
    pings: [],
  }));
  return {
    of(playerId) {
      let account = state().accounts.get(playerId);
      if (!account) {
        account = newAccount(playerId);
        state().accounts.set(playerId, account);
      }
      return account;
    },
    add(account) {
      state().accounts.set(account.playerId, account);
    },
    all: () => [...state().accounts.values()],
    byEmail: (email) => [...state().accounts.values()].find((a) => sameEmail(a.email, email)),
    byVerifiedPhone(phone) {
      const wanted = normalPhone(phone);
      return [...state().accounts.values()].find((a) => a.phoneConfirmed && a.phone === wanted);
    },
    state,
    send(mail) {
      const code = newCode();
      state().mail.push({ ...mail, code, link: mail.kind === 'reset' ? `/recovery/reset?code=${code}` : null });
      return code;
    },
    text(message) {
      state().texts.push(message);
    },
  };
}

const registries = new WeakMap<MemoryStore, Accounts>();

/** The accounts of one backend; every resource of that backend shares them. */
export function accountsFor(store: MemoryStore): Accounts {
  let accounts = registries.get(store);
  if (!accounts) {
    accounts = createAccounts(store);
    registries.set(store, accounts);
  }
  return accounts;
}
