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
import { clearStoredSession, finishOwedLogOut, forgetMember } from './logOutSteps.ts';
import { keepLogInCredentials } from './memberRecords.ts';
import { reloadPage } from './reloadPage.ts';
import {
  chooseStartToken,
  failedLogIn,
  isBackendRefusal,
  isClaimTokenRefusal,
  signedInLogIn,
  twoFactorLogIn,
  type LogInResult,
} from './signInRules.ts';
import { getAccountStanding, hydrateStanding, noteGone } from './standing.ts';
import { onTokenRefused } from './tokenRefusal.ts';
import {
  clearClaimToken,
  clearSignInEnded,
  getOrCreateDeviceId,
  loadClaimToken,
  loadSession,
  loadSignInEnded,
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
  secureAndLogIn(email: string, password: string): Promise<SecureResult>;
}

/**
 * What securing the account with the kept claim token came to. A failure `after` the claim:
 * `secured`, the claim went through and the log-in with the new address did not (the member
 * logs in with them); `tokenGone`, the backend no longer takes the claim token, so it is
 * removed and nothing is left to secure with it.
 */
export type SecureResult = { ok: true } | (Extract<ClaimResult, { ok: false }> & { after?: 'secured' | 'tokenGone' });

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
 * A sign-in the backend refused is signed out with the steps of a log-out (see logOutSteps.ts),
 * which leave the way back: the claim token, and the mark that shows the next start the log-in
 * that says so.
 */
const REFUSED_SIGN_IN = { clearDevice: true, byRefusal: true } as const;
const LOST: SessionState = { ...SIGNED_OUT, signInLost: true };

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
async function resumeSession(session: StoredSession, current: () => boolean = () => true): Promise<SessionState | 'refused' | null> {
  const choice = chooseStartToken(session);
  const era = currentSessionEra();
  const live = () => currentSessionEra() === era && current();
  const token = await startToken(session.playerId, session.token, choice, live);
  if (!live()) return null;
  if (token === 'refused') return 'refused';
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
          // Only a sign-in the backend refused leaves its mark, or a claim token without a
          // session (a log-out takes both): its member is still to be shown the way back, even
          // after the program was quit right after the refusal. The mark is read first: it
          // answers while the keyring that keeps the claim token is locked.
          const lost = (await loadSignInEnded()) || (await loadClaimToken()) !== null;
          if (live) setState(lost ? LOST : SIGNED_OUT);
          return;
        }
        const next = await resumeSession(session);
        if (!live || next === null) return;
        if (next === 'refused') {
          // Nothing of the member has been shown or loaded yet: the steps alone, no new page.
          await forgetMember(REFUSED_SIGN_IN);
          if (live) setState(LOST);
          return;
        }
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
        // A claim token kept from a sign-in that ended before is another member's: it must
        // not secure their account with this member's address.
        if (answer.claimToken) await saveClaimToken(answer.claimToken);
        else await clearClaimToken();
        await clearSignInEnded();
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
        // or not the account's status has been read yet. A claim token kept from a sign-in
        // that ended before cannot be this account's (a claimed account has none left): it
        // must not secure someone else's account with this member's address.
        await keepLogInCredentials(identifier);
        await clearClaimToken();
        await clearSignInEnded();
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

  /**
   * Signs out a sign-in the backend refused, on a page that may have shown and loaded the
   * member's things: the steps of a log-out, then a new page, so that nothing the page held of
   * them is kept in memory either, as after a log-out. The new page starts at the log-in that
   * says the sign-in ended; until then the screens stay as they are (a log-in shown now would
   * go with the reload, and whatever was typed into it). `still` says whether it is still that
   * sign-in: a log-out meanwhile has ended it its own way.
   */
  const signOutRefused = useCallback(async (still: () => boolean): Promise<void> => {
    // Nothing asked for as the member lands from here on.
    endSessionEra();
    await forgetMember(REFUSED_SIGN_IN);
    if (still()) reloadPage();
  }, []);

  // The backend refused the token the member is signed in with, on any call: the sign-in has
  // ended. Once, for the page: the page is started afresh after it.
  const ending = useRef<Promise<void> | null>(null);
  const endRefusedSignIn = useCallback(
    (refused: string): Promise<void> => {
      retireToken(refused);
      ending.current ??= signOutRefused(() => stateRef.current.token === refused);
      return ending.current;
    },
    [signOutRefused],
  );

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
        const failed = claimFailure(error);
        if (failed.ok || !isClaimTokenRefusal(error)) return failed;
        // The backend's word that the token secures nothing any more: kept, it would have every
        // start say that the sign-in ended and offer what can only fail.
        await clearClaimToken();
        await clearSignInEnded();
        return { ...failed, after: 'tokenGone' };
      }
      await clearClaimToken();
      const result = await logIn({ identifier, password });
      return result.ok ? { ok: true } : { ok: false, error: result.error ?? 'errors.generic', after: 'secured' };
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
        // Signed out for good when the token was refused, as on any call with it.
        if (next === 'refused') await signOutRefused(stillWaiting);
        else if (next !== null && stillWaiting()) startSession(next);
      } catch {
        // Storage that cannot be read now keeps the member waiting, as they were.
      } finally {
        rereading.current = null;
      }
    })();
    return rereading.current;
  }, [startSession, signOutRefused]);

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
