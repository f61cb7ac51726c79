import { always, answerOf, flag, items, key, maybe, maybeFlag, nonBlank, oneOf, or, reader, shape, text, texts, type Fields, type Read } from './answer.ts';
import { apiPath, EMPTY_GUID, request } from './request.ts';
import { requestToken } from './tokenRenewal.ts';

// The player record and the sign-in endpoints. Each answer is read by its declared shape: a
// field of the wrong type reads as absent, so the stores only ever see the shapes below.
// The two calls of a start (the device's ping, the token renewal) have modules of their own,
// so that the first screen loads none of this one; they are named here as well.

export { pingServer } from './ping.ts';
export { readTokenAnswer, requestToken } from './tokenRenewal.ts';

export type TwoFactorMethod = 'authenticator' | 'sms' | 'whatsapp';
export type TwoFactorChannel = 'sms' | 'whatsapp';

export const TWO_FACTOR_METHODS: readonly TwoFactorMethod[] = ['authenticator', 'sms', 'whatsapp'];

const method = oneOf(TWO_FACTOR_METHODS);
const methods = items(method);

/** Leaves out the fields that are undefined, so that absent ones are not sent. */
function defined(body: Fields): Fields {
  return Object.fromEntries(Object.entries(body).filter(([, value]) => value !== undefined));
}

/** What registration and every app-session open tell the backend about this client. */
export interface ClientReport {
  app: string;
  appVersion: string;
  changeset: number;
  device: string;
  rawDevice: string;
  locale: string;
  hardwareId: string | null;
}

export interface Registration extends ClientReport {
  nickname: string;
  deviceId: string;
  firstSessionMaxArousal: number;
  valenceAtRegistration: number;
  hasArousedByMovement?: boolean;
  hasArousedByTapping?: boolean;
}

export const readRegistration = always(shape({ uniquePlayerId: text, token: text, nickname: text, claimToken: text, gameSessionId: text }));
export type RegistrationAnswer = Read<typeof readRegistration>;

export async function registerWithNickname(registration: Registration): Promise<RegistrationAnswer> {
  const answer = await request('/api/mobile/register', {
    method: 'POST',
    body: {
      ...registration,
      nickname: registration.nickname.trim(),
      hasArousedByMovement: registration.hasArousedByMovement ?? false,
      hasArousedByTapping: registration.hasArousedByTapping ?? false,
    },
  });
  return readRegistration(answer);
}

export interface PasswordLogIn {
  email: string;
  password: string;
  twoFactorCode?: string;
  recoveryCode?: string;
  twoFactorChannel?: TwoFactorChannel;
}

/** The log-in answer: a second factor is wanted, or the player and token (either may be missing). */
export const readLogIn = always(
  shape({
    requiresTwoFactor: flag,
    twoFactorMethod: method,
    // None named counts as no list: the screen then offers the methods it knows.
    twoFactorMethods: reader({ ...methods.declared, fallback: undefined }, (value) => {
      const named = methods(value);
      return named.length > 0 ? named : null;
    }),
    twoFactorSentTo: text,
    twoFactorPhone: text,
    uniquePlayerId: text,
    token: text,
    nickname: text,
  }),
);

export type LogInAnswer = Read<typeof readLogIn>;

export async function logInWithPassword(logIn: PasswordLogIn): Promise<LogInAnswer> {
  const answer = await request('/api/mobile/login', {
    method: 'POST',
    body: defined({
      email: logIn.email.trim(),
      password: logIn.password,
      twoFactorCode: logIn.twoFactorCode,
      recoveryCode: logIn.recoveryCode,
      twoFactorChannel: logIn.twoFactorChannel,
    }),
  });
  return readLogIn(answer);
}

export interface AccountClaim {
  claimToken: string;
  email: string;
  password: string;
  agreesToTermsAndPrivacy: boolean;
  wantsNewsletter?: boolean;
}

// Only an explicit false means the confirmation was not sent.
export const readClaim = always(shape({ emailSent: or(maybeFlag, true) }));

export async function claimAccount(claim: AccountClaim): Promise<{ emailSent: boolean }> {
  const answer = await request('/api/mobile/claim', {
    method: 'POST',
    body: { ...claim, email: claim.email.trim(), wantsNewsletter: claim.wantsNewsletter ?? false },
  });
  return readClaim(answer);
}

export async function completeRegistration(token: string, deviceId: string, wantsNewsletter: boolean): Promise<void> {
  await request('/api/mobile/complete', { method: 'POST', token, body: { deviceId, wantsNewsletter } });
}

const chart = shape({ birthTimeLocal: maybe(text), birthPlace: maybe(text), timeZoneId: maybe(text), placeResolved: maybeFlag });

/**
 * The backend's account status, as the identity store keeps it and the account pages read it.
 * A flag that is no flag is absent: the pages give each its own default.
 */
export const readAccountStatus = shape({
  isUnclaimed: maybeFlag,
  hasFinishedSetup: maybeFlag,
  email: maybe(text),
  emailConfirmed: maybeFlag,
  pendingEmail: maybe(text),
  twoFactorEnabled: maybeFlag,
  twoFactorAuthenticator: maybeFlag,
  twoFactorPhoneChannel: maybe(text),
  twoFactorMethod: maybe(text),
  phoneNumber: maybe(text),
  phoneNumberConfirmed: maybeFlag,
  phoneVerificationIsTest: maybeFlag,
  identityVerified: maybeFlag,
  identityVerification: maybe(shape({ status: maybe(text) })),
  country: maybe(text),
  birthDate: maybe(text),
  birthDateCorrected: maybeFlag,
  birthChart: maybe(chart),
  wantsNewsletter: maybeFlag,
  notifyDirectMessages: maybeFlag,
  notifyDirectCalls: maybeFlag,
});

export type AccountStatus = Read<typeof readAccountStatus>;

export async function fetchAccountStatus(token: string): Promise<AccountStatus> {
  return answerOf(readAccountStatus, await request('/api/mobile/status', { token }), 'the account status');
}

/** What setting up an authenticator answers: without the key (of blanks, none) and its address there is nothing to set up. */
export const readTwoFactorSetup = shape({ sharedKey: key(nonBlank), authenticatorUri: key(text) });

/** What turning a factor on answers: the one-time codes, when it carries any. */
export const readRecoveryCodes = always(shape({ recoveryCodes: texts }));

export async function setUpTwoFactor(token: string): Promise<Read<typeof readTwoFactorSetup>> {
  return answerOf(readTwoFactorSetup, await request('/api/mobile/2fa/setup', { method: 'POST', token }), 'the two-factor set-up');
}

export async function enableTwoFactor(token: string, code: string): Promise<Read<typeof readRecoveryCodes>> {
  return readRecoveryCodes(await request('/api/mobile/2fa/enable', { method: 'POST', token, body: { code: code.trim() } }));
}

export interface PlayerUpdate {
  uniquePlayerId: string;
  nickname?: string;
  imageUrl?: string;
}

export const readPlayerUpdate = always(shape({ nickname: text, imageUrl: text }));

export async function updatePlayer(
  token: string,
  update: PlayerUpdate,
): Promise<{ nickname: string | null; imageUrl: string | null }> {
  const path = apiPath`/api/players/${update.uniquePlayerId}`;
  return readPlayerUpdate(await request(path, { method: 'PUT', token, body: defined({ ...update }) }));
}

export const readPlayerRecord = shape({ uniquePlayerId: key(text), nickname: text, imageUrl: text });
export type PlayerRecord = Read<typeof readPlayerRecord>;

export interface NewPlayer {
  uniquePlayerId?: string;
  nickname: string;
  imageUrl?: string;
  gameCenterID?: string;
  googlePlayID?: string;
  currentDeviceId?: string;
}

export async function createOrMatchPlayer(player: NewPlayer): Promise<PlayerRecord> {
  const answer = await request('/api/players', {
    method: 'POST',
    body: defined({
      ...player,
      uniquePlayerId: player.uniquePlayerId ?? EMPTY_GUID,
      lastLoginApp: 'OrvantancePellit',
      lastLoginAppVersion: '1.0.0',
      defaultProfile: true,
    }),
  });
  return answerOf(readPlayerRecord, answer, 'a player record');
}

/**
 * A player and a token for it. A new player holds no token yet to prove itself with, so a
 * backend that wants proof for `requestToken` refuses the second step.
 */
export async function signUp(player: NewPlayer): Promise<{ player: PlayerRecord; token: string }> {
  const record = await createOrMatchPlayer(player);
  return { player: record, token: await requestToken(record.uniquePlayerId, null) };
}
