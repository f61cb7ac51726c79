import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import type { TwoFactorChannel } from '../api/players.ts';
import { requestToken } from '../api/tokenRenewal.ts';

export type { TwoFactorChannel, TwoFactorMethod } from '../api/players.ts';
import { keyErrorText, storeErrorText } from '../api/errorText.ts';
import { isApiError } from '../api/request.ts';
import { t } from '../i18n/index.ts';
import { getSessionSignals, getValence } from '../organism/index.ts';
import { onAppActive } from '../platform/appState.ts';
import { currentSessionEra, endSessionEra, retireToken } from './sessionEra.ts';
import { claimFailure, type ClaimResult } from './claimFailure.ts';
import { clearStoredSession, finishOwedLogOut } from './logOutSteps.ts';
import { clearMemberRecords, keepLogInCredentials } from './memberRecords.ts';
import {
  chooseStartToken,
  failedLogIn,
  isBackendRefusal,
  signedInLogIn,
  twoFactorLogIn,
  type LogInResult,
} from './signInRules.ts';
import { clearStanding, getAccountStanding, hydrateStanding, noteGone } from './standing.ts';
import { onTokenRefused } from './tokenRefusal.ts';
import {
  clearClaimToken,
  clearSession,
  getOrCreateDeviceId,
  loadClaimToken,
  loadSession,
  saveClaimToken,
  saveSession,
  setAdoptedSession,
  settleSecretRemovals,
  type StoredSession,
} from '../platform/storage.ts';

export {
  availableProviders,
  canOfferExistingAccount,
  isEmailAddress,
  isPlaceholderPlayerId,
  isUsableIdentifier,
  LOGIN_IS_REAL,
  NICKNAME_MAX,
  NICKNAME_MIN,
  PLACEHOLDER_PLAYER_PREFIX,
  PROVIDERS_ENABLED,
  validateNickname,
  type LogInResult,
  type NicknameCheck,
} from './signInRules.ts';

export type AuthStatus = 'loading' | 'signedIn' | 'signedOut';

export interface SessionState {
  status: AuthStatus;
  playerId: string | null;
  nickname: string | null;
  imageUrl: string | null;
  /**
   * May be null while signed in: the renewal at start failed, the player id is a placeholder,
   * or the token could not be read (`tokenUnreadable`).
   */
  token: string | null;
  /**
   * Signed in, but the desktop's secret store (a locked keyring) did not give the token, so
   * nothing is asked for as the member: `readTokenAgain` reads it once the store opens.
   */
  tokenUnreadable: boolean;
  /** The last failure of register, logIn or updateProfile, in the store form. */
  error: string | null;
  /**
   * The backend refused the member's token (at the start's renewal, or any call later): the
   * sign-in has ended, signed out, and the log-in is where they land. The claim token stays.
   */
  signInLost: boolean;
}

export interface LogInRequest {
  /** The e-mail address. */
  identifier: string;
  password: string;
  twoFactorCode?: string;
  /** Asks the backend to send a code this way. */
  twoFactorChannel?: TwoFactorChannel;
}

export interface Auth extends SessionState {
  register(input: { nickname: string; imageUrl?: string }): Promise<boolean>;
  logIn(input: LogInRequest): Promise<LogInResult>;
  updateProfile(input: { nickname?: string; imageUrl?: string }): Promise<boolean>;
  signOut(): Promise<void>;
  clearError(): void;
  /**
   * While the token is unreadable: reads the stored session again and, when the token can be
   * read now, signs in with it as a start does. Also run each time the app becomes active.
   */
  readTokenAgain(): Promise<void>;
  /**
   * Signed out with the claim token a refused sign-in left: secures that account with an
   * e-mail address and a password (the claim needs no bearer token), then logs in with them.
   */
  secureAndLogIn(email: string, password: string): Promise<ClaimResult>;
}

const SIGNED_OUT: SessionState = {
  status: 'signedOut',
  playerId: null,
  nickname: null,
  imageUrl: null,
  token: null,
  error: null,
  signInLost: false,
  tokenUnreadable: false,
};
const LOADING: SessionState = { ...SIGNED_OUT, status: 'loading' };

const AuthContext = createContext<Auth | null>(null);

// The calls of the actions below come in a chunk of their own, fetched inside each action's own
// try: a chunk that cannot load fails the action as a call that fails does.
const signInCalls = () => import('./signInCalls.ts');

/**
 * What a sign-in the backend refused leaves: no session, nothing of the member's records, and
 * no standing of theirs; but the claim token stays, the one way back to an account without
 * e-mail (the claim needs no bearer token).
 */
async function clearRefusedSignIn(): Promise<void> {
  await clearSession({ keepClaimToken: true });
  await clearMemberRecords();
}

/**
 * The token a stored session may use now, renewing an old one; null when there is none to
 * have for now, `refused` when the backend refused to renew it.
 */
async function startToken(
  playerId: string,
  stored: string | null,
  choice: ReturnType<typeof chooseStartToken>,
  current: () => boolean,
): Promise<string | null | 'refused'> {
  if (choice === 'none' || choice === 'unread') return null;
  if (choice !== 'renew') return choice.use;
  try {
    const token = await requestToken(playerId, stored);
    // A renewal answered after a sign-out or a newer sign-in stores nothing: the member it
    // was for has left the device.
    if (!current()) return null;
    await saveSession({ playerId, token });
    return token;
  } catch (error) {
    // Only the backend's own refusal says anything about the member: a page of something in
    // front of it (a 404 or 403 page, a 401 without the backend's code) is a stumble.
    const refused = isBackendRefusal(error);
    if (refused && isApiError(error) && error.status === 400) noteGone();
    // A standing that the refusal reported (gone, suspended) is shown over the signed-in
    // screens and explains itself. Any other refusal leaves nothing to be signed in with.
    if (refused && getAccountStanding() === null) return 'refused';
    // Unreachable or stumbling: the old token stays stored but unused; the next start tries again.
    return null;
  }
}

/**
 * The state a stored session starts in: signed in with the token it may use now, or cleanly
 * signed out, never half signed in with a name and nothing that works, when the backend
 * refused to renew it. Null when `current` says, once the token is known, that the session
 * is no longer the one to resume, or a sign-out or a newer sign-in began meanwhile: what is
 * stored by then belongs to a newer sign-in, or to nobody.
 */
async function resumeSession(session: StoredSession, current: () => boolean = () => true): Promise<SessionState | null> {
  const choice = chooseStartToken(session);
  const era = currentSessionEra();
  const live = () => currentSessionEra() === era && current();
  const token = await startToken(session.playerId, session.token, choice, live);
  if (!live()) return null;
  if (token === 'refused') {
    await clearRefusedSignIn();
    return { ...SIGNED_OUT, signInLost: true };
  }
  return {
    status: 'signedIn',
    playerId: session.playerId,
    nickname: session.nickname,
    imageUrl: session.imageUrl,
    token,
    error: null,
    signInLost: false,
    tokenUnreadable: choice === 'unread',
  };
}

export function AuthProvider({ children }: { children?: ReactNode }) {
  const [state, setState] = useState<SessionState>(LOADING);
  const mounted = useRef(true);
  // Operations that finish after unmount still store what they store, but set no state.
  const update = useCallback((change: Partial<SessionState>) => {
    if (mounted.current) setState((current) => ({ ...current, ...change }));
  }, []);
  const stateRef = useRef(state);
  stateRef.current = state;
  // A new token is a new sign-in session: every answer still on its way for the one before
  // is dropped when it lands (see answerGuard.ts). Raised before the state changes, so
  // nothing can slip in between.
  const startSession = useCallback(
    (change: Partial<SessionState>) => {
      endSessionEra();
      // What a call made with the token before learns lands for a session that has ended.
      const before = stateRef.current.token;
      if (before !== null && change.token !== before) retireToken(before);
      update(change);
    },
    [update],
  );

  useEffect(() => {
    mounted.current = true;
    let live = true;
    void (async () => {
      try {
        await hydrateStanding();
        // A secret that sign-out could not delete from the desktop's store goes first, then
        // whatever is left of a log-out that an earlier page life did not finish.
        await settleSecretRemovals();
        await finishOwedLogOut();
        const session = await loadSession();
        if (!session) {
          // Only a sign-in the backend refused leaves a claim token without a session (a
          // log-out takes it too): its member is still to be shown the way back, even after
          // the program was quit right after the refusal.
          const lost = (await loadClaimToken()) !== null;
          if (live) setState(lost ? { ...SIGNED_OUT, signInLost: true } : SIGNED_OUT);
          return;
        }
        const next = await resumeSession(session);
        if (!live || next === null) return;
        if (next.status === 'signedIn') endSessionEra();
        setState(next);
      } catch {
        if (live) setState(SIGNED_OUT);
      }
    })();
    return () => {
      live = false;
      mounted.current = false;
    };
  }, []);

  const register = useCallback<Auth['register']>(
    async ({ nickname, imageUrl }) => {
      update({ error: null });
      const trimmed = nickname.trim();
      try {
        const { describeClient, registerWithNickname } = await signInCalls();
        const deviceId = await getOrCreateDeviceId();
        const signals = getSessionSignals();
        const answer = await registerWithNickname({
          ...(await describeClient()),
          nickname: trimmed,
          deviceId,
          firstSessionMaxArousal: signals.maxArousal,
          valenceAtRegistration: getValence(),
          hasArousedByMovement: signals.byMovement,
          hasArousedByTapping: signals.byTapping,
        });
        // Signed in means a player and a token; an answer without them is a failure, not a session.
        if (answer.uniquePlayerId === null || answer.token === null) throw new Error('registration answered no player');
        setAdoptedSession(answer.gameSessionId);
        if (answer.claimToken) await saveClaimToken(answer.claimToken);
        const name = answer.nickname ?? trimmed;
        await saveSession({ playerId: answer.uniquePlayerId, token: answer.token, nickname: name, imageUrl: imageUrl ?? null });
        startSession({
          status: 'signedIn',
          playerId: answer.uniquePlayerId,
          nickname: name,
          imageUrl: imageUrl ?? null,
          token: answer.token,
          signInLost: false,
          tokenUnreadable: false,
        });
        return true;
      } catch (error) {
        update({ error: keyErrorText(error) });
        return false;
      }
    },
    [update, startSession],
  );

  const logIn = useCallback<Auth['logIn']>(
    async ({ identifier, password, twoFactorCode, twoFactorChannel }) => {
      update({ error: null });
      try {
        const { logInWithPassword } = await signInCalls();
        const answer = await logInWithPassword({
          email: identifier,
          password,
          ...(twoFactorCode === undefined ? {} : { twoFactorCode }),
          ...(twoFactorChannel === undefined ? {} : { twoFactorChannel }),
        });
        if (answer.requiresTwoFactor) return twoFactorLogIn(answer, twoFactorChannel);
        if (answer.uniquePlayerId === null || answer.token === null) return failedLogIn('errors.noPlayer');
        await saveSession({ playerId: answer.uniquePlayerId, token: answer.token, nickname: answer.nickname });
        // Signed in with an e-mail address and a password: nothing is left to secure, whether
        // or not the account's status has been read yet.
        await keepLogInCredentials(identifier);
        startSession({
          status: 'signedIn',
          playerId: answer.uniquePlayerId,
          nickname: answer.nickname,
          imageUrl: null,
          token: answer.token,
          signInLost: false,
          tokenUnreadable: false,
        });
        return signedInLogIn();
      } catch (error) {
        const text = storeErrorText(error);
        update({ error: text });
        return failedLogIn(text);
      }
    },
    [update, startSession],
  );

  const updateProfile = useCallback<Auth['updateProfile']>(
    async ({ nickname, imageUrl }) => {
      update({ error: null });
      const { playerId, token } = stateRef.current;
      if (!playerId || !token) return false;
      const sent = {
        uniquePlayerId: playerId,
        ...(nickname === undefined ? {} : { nickname: nickname.trim() }),
        ...(imageUrl === undefined ? {} : { imageUrl }),
      };
      const era = currentSessionEra();
      try {
        const { updatePlayer } = await signInCalls();
        const answer = await updatePlayer(token, sent);
        // Answered after a sign-out or a newer sign-in: the member it was for has left.
        if (currentSessionEra() !== era) return false;
        const stored = { nickname: answer.nickname ?? sent.nickname ?? null, imageUrl: answer.imageUrl ?? sent.imageUrl ?? null };
        await saveSession({ playerId, ...stored });
        update({
          ...(nickname === undefined ? {} : { nickname: stored.nickname }),
          ...(imageUrl === undefined ? {} : { imageUrl: stored.imageUrl }),
        });
        return true;
      } catch (error) {
        if (currentSessionEra() === era) update({ error: keyErrorText(error) });
        return false;
      }
    },
    [update],
  );

  const signOut = useCallback<Auth['signOut']>(async () => {
    // Nothing asked for by this member may land after sign-out has begun.
    endSessionEra();
    retireToken(stateRef.current.token);
    await clearStoredSession();
    startSession(SIGNED_OUT);
  }, [startSession]);

  // The backend refused the token the member is signed in with, on any call: the sign-in has
  // ended. Signed out, to the log-in, which says so; the claim token stays (see above).
  const ending = useRef<Promise<void> | null>(null);
  const endRefusedSignIn = useCallback((refused: string): Promise<void> => {
    ending.current ??= (async () => {
      endSessionEra();
      retireToken(refused);
      try {
        await clearRefusedSignIn();
        clearStanding();
      } finally {
        ending.current = null;
        // A sign-out or a new sign-in meanwhile has ended this sign-in its own way.
        if (stateRef.current.token === refused) startSession({ ...SIGNED_OUT, signInLost: true });
      }
    })();
    return ending.current;
  }, [startSession]);

  useEffect(
    () =>
      onTokenRefused((refused) => {
        const now = stateRef.current;
        if (now.status === 'signedIn' && now.token === refused) void endRefusedSignIn(refused);
      }),
    [endRefusedSignIn],
  );

  const secureAndLogIn = useCallback<Auth['secureAndLogIn']>(
    async (email, password) => {
      const claimToken = await loadClaimToken();
      if (!claimToken) return { ok: false, error: t('app.identity.alreadySecured') };
      const identifier = email.trim();
      try {
        const { claimAccount } = await signInCalls();
        await claimAccount({ claimToken, email: identifier, password, agreesToTermsAndPrivacy: true, wantsNewsletter: false });
      } catch (error) {
        return claimFailure(error);
      }
      await clearClaimToken();
      const result = await logIn({ identifier, password });
      return result.ok ? { ok: true } : { ok: false, error: result.error ?? 'errors.generic' };
    },
    [logIn],
  );

  const clearError = useCallback(() => update({ error: null }), [update]);

  // One reading at a time: a press of "Try again" while the app becomes active reads once.
  const rereading = useRef<Promise<void> | null>(null);
  const readTokenAgain = useCallback<Auth['readTokenAgain']>(() => {
    const waiting = stateRef.current;
    if (waiting.status !== 'signedIn' || !waiting.tokenUnreadable) return Promise.resolve();
    // Still the session that waits for its token: a sign-out or a new sign-in meanwhile has
    // made the reading moot.
    const stillWaiting = () => {
      const now = stateRef.current;
      return now.status === 'signedIn' && now.tokenUnreadable && now.playerId === waiting.playerId;
    };
    rereading.current ??= (async () => {
      try {
        const session = await loadSession();
        if (!session || session.playerId !== waiting.playerId || chooseStartToken(session) === 'unread') return;
        const next = await resumeSession(session, stillWaiting);
        // Signed in with the token, or signed out for good when it was refused: a new session
        // either way.
        if (next !== null && stillWaiting()) startSession(next);
      } catch {
        // Storage that cannot be read now keeps the member waiting, as they were.
      } finally {
        rereading.current = null;
      }
    })();
    return rereading.current;
  }, [startSession]);

  // The member opens the keyring elsewhere and comes back to the window.
  const waitsForToken = state.status === 'signedIn' && state.tokenUnreadable;
  useEffect(() => (waitsForToken ? onAppActive(() => void readTokenAgain()) : undefined), [waitsForToken, readTokenAgain]);

  const value = useMemo<Auth>(
    () => ({ ...state, register, logIn, updateProfile, signOut, clearError, readTokenAgain, secureAndLogIn }),
    [state, register, logIn, updateProfile, signOut, clearError, readTokenAgain, secureAndLogIn],
  );
  return <AuthContext.Provider value={value}>{children}</AuthContext.Provider>;
}

export function useAuth(): Auth {
  const auth = useContext(AuthContext);
  if (!auth) throw new Error('useAuth must be used inside <AuthProvider>');
  return auth;
}
