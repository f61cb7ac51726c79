import { fieldsOf, isRecord, recordOf, textOf, type Fields } from './answer.ts';
import { ApiError, apiPath, EMPTY_GUID, request } from './request.ts';

// The player record and the sign-in endpoints. Answers are normalised here: a field of
// the wrong type reads as absent, so the stores only ever see the shapes below.

export type TwoFactorMethod = 'authenticator' | 'sms' | 'whatsapp';
export type TwoFactorChannel = 'sms' | 'whatsapp';

export const TWO_FACTOR_METHODS: readonly TwoFactorMethod[] = ['authenticator', 'sms', 'whatsapp'];

function isTwoFactorMethod(value: unknown): value is TwoFactorMethod {
  return TWO_FACTOR_METHODS.includes(value as TwoFactorMethod);
}

/** Leaves out the fields that are undefined, so that absent ones are not sent. */
function defined(body: Fields): Fields {
  return Object.fromEntries(Object.entries(body).filter(([, value]) => value !== undefined));
}

/**
 * A new token for a stored player. `proof` is the token being renewed (an expired one will
 * do): the player id alone is no secret, so the backend wants one of the player's own
 * tokens before it issues another. The renewal says nothing of the account's standing (it
 * succeeds for a suspended player too), so its success leaves a stored suspension alone.
 */
export async function requestToken(uniquePlayerId: string, proof: string | null): Promise<string> {
  const answer = fieldsOf(
    await request('/api/auth', { method: 'POST', token: proof, keepStanding: true, body: { uniquePlayerId, steamID: 0 } }),
  );
  const token = textOf(answer, 'token');
  if (token === null) throw new ApiError('parse', 'Token renewal answered no token');
  return token;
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

export interface RegistrationAnswer {
  uniquePlayerId: string | null;
  token: string | null;
  nickname: string | null;
  claimToken: string | null;
  gameSessionId: string | null;
}

export async function registerWithNickname(registration: Registration): Promise<RegistrationAnswer> {
  const answer = fieldsOf(
    await request('/api/mobile/register', {
      method: 'POST',
      body: {
        ...registration,
        nickname: registration.nickname.trim(),
        hasArousedByMovement: registration.hasArousedByMovement ?? false,
        hasArousedByTapping: registration.hasArousedByTapping ?? false,
      },
    }),
  );
  return {
    uniquePlayerId: textOf(answer, 'uniquePlayerId'),
    token: textOf(answer, 'token'),
    nickname: textOf(answer, 'nickname'),
    claimToken: textOf(answer, 'claimToken'),
    gameSessionId: textOf(answer, 'gameSessionId'),
  };
}

export interface PasswordLogIn {
  email: string;
  password: string;
  twoFactorCode?: string;
  recoveryCode?: string;
  twoFactorChannel?: TwoFactorChannel;
}

/** The log-in answer: a second factor is wanted, or the player and token (either may be missing). */
export interface LogInAnswer {
  requiresTwoFactor: boolean;
  twoFactorMethod: TwoFactorMethod | null;
  twoFactorMethods: TwoFactorMethod[] | null;
  twoFactorSentTo: string | null;
  twoFactorPhone: string | null;
  uniquePlayerId: string | null;
  token: string | null;
  nickname: string | null;
}

export async function logInWithPassword(logIn: PasswordLogIn): Promise<LogInAnswer> {
  const answer = fieldsOf(
    await request('/api/mobile/login', {
      method: 'POST',
      body: defined({
        email: logIn.email.trim(),
        password: logIn.password,
        twoFactorCode: logIn.twoFactorCode,
        recoveryCode: logIn.recoveryCode,
        twoFactorChannel: logIn.twoFactorChannel,
      }),
    }),
  );
  const methods = Array.isArray(answer.twoFactorMethods) ? answer.twoFactorMethods.filter(isTwoFactorMethod) : null;
  return {
    requiresTwoFactor: answer.requiresTwoFactor === true,
    twoFactorMethod: isTwoFactorMethod(answer.twoFactorMethod) ? answer.twoFactorMethod : null,
    twoFactorMethods: methods !== null && methods.length > 0 ? methods : null,
    twoFactorSentTo: textOf(answer, 'twoFactorSentTo'),
    twoFactorPhone: textOf(answer, 'twoFactorPhone'),
    uniquePlayerId: textOf(answer, 'uniquePlayerId'),
    token: textOf(answer, 'token'),
    nickname: textOf(answer, 'nickname'),
  };
}

export interface AccountClaim {
  claimToken: string;
  email: string;
  password: string;
  agreesToTermsAndPrivacy: boolean;
  wantsNewsletter?: boolean;
}

export async function claimAccount(claim: AccountClaim): Promise<{ emailSent: boolean }> {
  const answer = fieldsOf(
    await request('/api/mobile/claim', {
      method: 'POST',
      body: { ...claim, email: claim.email.trim(), wantsNewsletter: claim.wantsNewsletter ?? false },
    }),
  );
  // Only an explicit false means the confirmation was not sent.
  return { emailSent: answer.emailSent !== false };
}

export async function pingServer(deviceId: string): Promise<void> {
  await request('/api/mobile/ping', { method: 'POST', body: { deviceId } });
}

export async function completeRegistration(token: string, deviceId: string, wantsNewsletter: boolean): Promise<void> {
  await request('/api/mobile/complete', { method: 'POST', token, body: { deviceId, wantsNewsletter } });
}

/** The backend's account status, held whole; the fields named here are the ones the client reads. */
export interface AccountStatus {
  isUnclaimed?: boolean;
  hasFinishedSetup?: boolean;
  [field: string]: unknown;
}

export function isAccountStatus(value: unknown): value is AccountStatus {
  return isRecord(value);
}

export async function fetchAccountStatus(token: string): Promise<AccountStatus> {
  return recordOf<AccountStatus>(await request('/api/mobile/status', { token }), 'the account status');
}

export async function setUpTwoFactor(token: string): Promise<Fields> {
  return fieldsOf(await request('/api/mobile/2fa/setup', { method: 'POST', token }));
}

export async function enableTwoFactor(token: string, code: string): Promise<Fields> {
  return fieldsOf(await request('/api/mobile/2fa/enable', { method: 'POST', token, body: { code: code.trim() } }));
}

export interface PlayerUpdate {
  uniquePlayerId: string;
  nickname?: string;
  imageUrl?: string;
}

export async function updatePlayer(
  token: string,
  update: PlayerUpdate,
): Promise<{ nickname: string | null; imageUrl: string | null }> {
  const path = apiPath`/api/players/${update.uniquePlayerId}`;
  const answer = fieldsOf(await request(path, { method: 'PUT', token, body: defined({ ...update }) }));
  return { nickname: textOf(answer, 'nickname'), imageUrl: textOf(answer, 'imageUrl') };
}

export interface PlayerRecord {
  uniquePlayerId: string;
  nickname: string | null;
  imageUrl: string | null;
}

export interface NewPlayer {
  uniquePlayerId?: string;
  nickname: string;
  imageUrl?: string;
  gameCenterID?: string;
  googlePlayID?: string;
  currentDeviceId?: string;
}

export async function createOrMatchPlayer(player: NewPlayer): Promise<PlayerRecord> {
  const answer = fieldsOf(
    await request('/api/players', {
      method: 'POST',
      body: defined({
        ...player,
        uniquePlayerId: player.uniquePlayerId ?? EMPTY_GUID,
        lastLoginApp: 'OrvantancePellit',
        lastLoginAppVersion: '1.0.0',
        defaultProfile: true,
      }),
    }),
  );
  const uniquePlayerId = textOf(answer, 'uniquePlayerId');
  if (uniquePlayerId === null) throw new ApiError('parse', 'The player record has no id');
  return { uniquePlayerId, nickname: textOf(answer, 'nickname'), imageUrl: textOf(answer, 'imageUrl') };
}

/**
 * A player and a token for it. A new player holds no token yet to prove itself with, so a
 * backend that wants proof for `requestToken` refuses the second step.
 */
export async function signUp(player: NewPlayer): Promise<{ player: PlayerRecord; token: string }> {
  const record = await createOrMatchPlayer(player);
  return { player: record, token: await requestToken(record.uniquePlayerId, null) };
}
