import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import {
  createIdentity,
  deleteIdentity,
  deleteIdentityImage,
  fetchIdentities,
  updateIdentity,
  uploadIdentityImage,
} from '../api/identities.ts';
import { claimAccount, fetchAccountStatus, readAccountStatus, type AccountStatus } from '../api/players.ts';
import { ApiError, isApiError } from '../api/request.ts';
import { t } from '../i18n/index.ts';
import { AnswerGuard, endSessionEra, isRetiredToken, liveToken, readAfterWrites, retireToken, WriteFence, type AnswerTicket } from './answerGuard.ts';
import { useAuth } from './auth.tsx';
import {
  claimFailure,
  EMPTY_STATE,
  fromServer,
  IDENTITY_STATE_KEY,
  isLocalIdentityId,
  makeIdentity,
  needsCredentials,
  parseIdentityState,
  selectedIdentity,
  withAdded,
  withChanged,
  withRemoved,
  withSyncedList,
  type ClaimResult,
  type Identity,
  type IdentityState,
} from './identityState.ts';
import { forgetMember } from './logOutSteps.ts';
import { onAppActive } from '../platform/appState.ts';
import { reloadPage } from './reloadPage.ts';
import { isClaimTokenRefusal } from './signInRules.ts';
import { clearClaimToken, loadAccountStatus, loadClaimToken, parseJson, readKey, saveAccountStatus, writeKey } from '../platform/storage.ts';

export {
  EMPTY_STATE,
  fromServer,
  isLocalIdentityId,
  LOCAL_IDENTITY_PREFIX,
  makeIdentity,
  type ClaimResult,
  type Credentials,
  type Identity,
  type IdentityState,
} from './identityState.ts';
export { PHOTO_AT_ONBOARDING, PHOTO_UPLOAD_SUPPORTED, pickProfileImage } from './pickImage.ts';
export type { AccountStatus } from '../api/players.ts';

export interface IdentityStore {
  /** The stored state has been read (and the placeholder made where needed). */
  ready: boolean;
  identities: Identity[];
  selected: Identity | null;
  email: string | null;
  hasPassword: boolean;
  /** The account still has to be secured with an e-mail address and a password. */
  needsSetup: boolean;
  /** Claimed, but the backend does not count the registration as complete yet. */
  needsFinishSetup: boolean;
  accountStatus: AccountStatus | null;
  refreshStatus(): Promise<void>;
  /** The last status fetch failed for want of a connection. */
  offline: boolean;
  /** Why the last status fetch failed, while it is the last word on the status; null otherwise. */
  statusFailure: unknown;
  addIdentity(name: string): Promise<Identity>;
  selectIdentity(id: string): void;
  setProximity(id: string, enabled: boolean): Promise<void>;
  renameIdentity(id: string, name: string): Promise<void>;
  removeIdentity(id: string): Promise<void>;
  syncIdentities(): Promise<void>;
  /** Why the last fetch of the backend's identity list failed; null once it answered, and while it is on its way. */
  syncFailure: unknown;
  /** The backend's identity list has answered since the current token came: an identity not in the list is none of the member's. */
  listed: boolean;
  setIdentityImage(id: string, uri: string): Promise<void>;
  removeIdentityImage(id: string): Promise<void>;
  setCredentials(email: string, password: string): Promise<ClaimResult>;
  /**
   * Signs out of this device. With `clearDevice`, also removes every other trace of the member
   * from the device's storage (the identity tab's log-out, which promises that).
   */
  logOut(options?: { clearDevice?: boolean }): Promise<void>;
}

const IdentityContext = createContext<IdentityStore | null>(null);

function parseStatus(text: string | null): AccountStatus | null {
  return readAccountStatus(parseJson(text));
}

function signInAgain(key: string): Error {
  return new Error(t(key));
}

export function IdentityProvider({ children }: { children?: ReactNode }) {
  const { status, nickname, token, playerId, signOut } = useAuth();
  const [state, setState] = useState<IdentityState>(EMPTY_STATE);
  const [ready, setReady] = useState(false);
  const [accountStatus, setAccountStatus] = useState<AccountStatus | null>(null);
  const [offline, setOffline] = useState(false);
  const [statusFailure, setStatusFailure] = useState<unknown>(null);
  const [syncFailure, setSyncFailure] = useState<unknown>(null);
  const [listed, setListed] = useState(false);
  const stateRef = useRef(state);
  const tokenRef = useRef(token);
  tokenRef.current = token;
  // Every answer is checked against the sign-in session it was asked for (a log-out or a new
  // token ends it): an answer of the previous member must never be written back. Status runs
  // and syncs also drop an answer overtaken by a newer one.
  const guards = useRef<{ sync: AnswerGuard; status: AnswerGuard; writes: AnswerGuard; fence: WriteFence } | null>(null);
  guards.current ??= { sync: new AnswerGuard(), status: new AnswerGuard(), writes: new AnswerGuard(), fence: new WriteFence() };
  // A list asked for before a write (an add, a rename, a delete) landed may answer with what
  // stood before it: it is asked for again rather than undo the write on screen and in storage.
  const { sync: syncGuard, status: statusGuard, writes: writeGuard, fence } = guards.current;

  // Memory and storage change in one step, so a reload finds what was last shown.
  const commit = useCallback((next: IdentityState) => {
    stateRef.current = next;
    setState(next);
    void writeKey(IDENTITY_STATE_KEY, JSON.stringify(next));
  }, []);

  /** Commits the change an answer asks for, unless its sign-in session has ended meanwhile. */
  const commitFor = useCallback(
    (ticket: AnswerTicket, change: (current: IdentityState) => IdentityState): void => {
      if (!ticket.live) return;
      commit(change(stateRef.current));
      fence.wrote();
    },
    [commit, fence],
  );

  // What the backend said of one member's account is never shown to the next: a sign-in the
  // backend ended leaves the page running, and another member may log in on it.
  const statusFor = useRef(playerId);
  useEffect(() => {
    const left = statusFor.current;
    statusFor.current = playerId;
    if (left === null || left === playerId) return;
    statusGuard.reset();
    syncGuard.reset();
    setAccountStatus(null);
    setOffline(false);
    setStatusFailure(null);
    setSyncFailure(null);
  }, [playerId, statusGuard, syncGuard]);

  useEffect(() => {
    if (status === 'loading') return undefined;
    let live = true;
    void (async () => {
      const stored = parseIdentityState(await readKey(IDENTITY_STATE_KEY));
      if (!live) return;
      if (stored.identities.length === 0 && nickname) {
        const placeholder = makeIdentity(nickname);
        commit({ ...stored, identities: [placeholder], selectedId: placeholder.id });
      } else {
        stateRef.current = stored;
        setState(stored);
      }
      setReady(true);
    })();
    return () => {
      live = false;
    };
  }, [status, nickname, commit]);

  const syncIdentities = useCallback(async () => {
    const held = liveToken(tokenRef);
    if (!held) return;
    const ticket = syncGuard.take();
    setSyncFailure(null);
    try {
      const { answer, overtaken } = await readAfterWrites(fence, () => fetchIdentities(held));
      // Writes kept landing while it was asked for: the list (read from storage) stands as they left it.
      if (overtaken) return;
      // An answer for a session that has since ended must not bring its list back.
      if (!ticket.apply()) return;
      const next = withSyncedList(stateRef.current, answer.map((identity) => fromServer(identity)));
      if (next !== stateRef.current) commit(next);
      setListed(true);
    } catch (error) {
      // The list on screen stays; screens that cannot do without the backend's list say why.
      if (ticket.applicable) setSyncFailure(error);
    }
  }, [commit, syncGuard, fence]);

  // What the list said for an earlier token says nothing about this one's.
  useEffect(() => setListed(false), [token]);

  useEffect(() => {
    if (ready && token) void syncIdentities();
  }, [ready, token, syncIdentities]);

  const refreshStatus = useCallback(async () => {
    // A newer run, a new token or a log-out makes this run's answers stale.
    const ticket = statusGuard.take();
    setStatusFailure(null);
    // Signed out, no one's status is to be shown: a run that starts after the sign-in ended (a
    // refusal's re-read, say) could otherwise read the stored status before it is cleared.
    const held = liveToken(tokenRef);
    if (!held) return;
    const stored = parseStatus(await loadAccountStatus());
    if (!ticket.latest || liveToken(tokenRef) !== held) return;
    if (stored) setAccountStatus(stored);
    try {
      const answer = await fetchAccountStatus(held);
      if (!ticket.latest || isRetiredToken(held)) return;
      setAccountStatus(answer);
      setOffline(false);
      setStatusFailure(null);
      await saveAccountStatus(JSON.stringify(answer));
    } catch (error) {
      if (!ticket.latest) return;
      setOffline(isApiError(error) && (error.kind === 'network' || error.kind === 'timeout'));
      setStatusFailure(error);
    }
  }, [statusGuard]);

  useEffect(() => {
    void refreshStatus();
  }, [token, refreshStatus]);

  // Offline is what the last status read met: every screen that shows so (and the account page,
  // which is disabled by it) would stay so until something read the status again. The window
  // coming back and the browser saying it is online are when to.
  useEffect(() => {
    if (!offline) return undefined;
    const again = () => void refreshStatus();
    const stopActive = onAppActive(again);
    window.addEventListener('online', again);
    return () => {
      stopActive();
      window.removeEventListener('online', again);
    };
  }, [offline, refreshStatus]);

  // The operations read only refs and stable helpers, so one set serves every render.
  const operations = useMemo(() => {
    // The token an operation acts with, and the ticket its answer is applied by.
    const begin = (key: string): { held: string; ticket: AnswerTicket } => {
      const held = liveToken(tokenRef);
      if (!held) throw signInAgain(key);
      return { held, ticket: writeGuard.take() };
    };

    const addIdentity = async (name: string): Promise<Identity> => {
      const { held, ticket } = begin('app.identity.signInToAdd');
      const created = await createIdentity(held, name.trim());
      if (!created) throw new ApiError('parse', 'The new identity has no id');
      const identity = fromServer(created);
      commitFor(ticket, (current) => withAdded(current, identity));
      return identity;
    };

    const selectIdentity = (id: string): void => {
      const current = stateRef.current;
      if (current.identities.some((i) => i.id === id)) commit({ ...current, selectedId: id });
    };

    const setProximity = async (id: string, enabled: boolean): Promise<void> => {
      const { held, ticket } = begin('app.identity.signInToChange');
      const answer = await updateIdentity(held, id, { proximityEnabled: enabled });
      commitFor(ticket, (current) => withChanged(current, id, { proximityEnabled: answer.proximityEnabled ?? enabled }));
    };

    const renameIdentity = async (id: string, name: string): Promise<void> => {
      const { held, ticket } = begin('app.identity.signInToChange');
      const trimmed = name.trim();
      const answer = await updateIdentity(held, id, { nickname: trimmed });
      commitFor(ticket, (current) => withChanged(current, id, { name: answer.nickname ?? trimmed }));
    };

    const removeIdentity = async (id: string): Promise<void> => {
      const { held, ticket } = begin('app.identity.signInToChange');
      await deleteIdentity(held, id);
      commitFor(ticket, (current) => withRemoved(current, id));
    };

    const setIdentityImage = async (id: string, uri: string): Promise<void> => {
      const { held, ticket } = begin('app.identity.signInToChangePicture');
      if (isLocalIdentityId(id)) throw new Error(t('app.identity.notSynced'));
      const answer = await uploadIdentityImage(held, id, uri);
      commitFor(ticket, (current) => {
        const before = current.identities.find((i) => i.id === id);
        return withChanged(current, id, { imageUrl: answer.imageUrl, name: answer.nickname ?? before?.name ?? '' });
      });
    };

    const removeIdentityImage = async (id: string): Promise<void> => {
      const held = liveToken(tokenRef);
      if (!held || isLocalIdentityId(id)) return;
      const ticket = writeGuard.take();
      const answer = await deleteIdentityImage(held, id);
      commitFor(ticket, (current) => withChanged(current, id, { imageUrl: answer.imageUrl }));
    };

    const setCredentials = async (email: string, password: string): Promise<ClaimResult> => {
      const ticket = writeGuard.take();
      const claimToken = await loadClaimToken();
      if (!claimToken) return { ok: false, error: t('app.identity.alreadySecured') };
      let emailSent: boolean;
      try {
        ({ emailSent } = await claimAccount({ claimToken, email, password, agreesToTermsAndPrivacy: true, wantsNewsletter: false }));
      } catch (error) {
        if (isClaimTokenRefusal(error)) {
          // The backend no longer takes the claim token (the account was secured elsewhere):
          // kept, it would be offered again whenever this sign-in ends. The status says what
          // the account is now.
          await clearClaimToken();
          void refreshStatus();
        }
        return claimFailure(error);
      }
      await clearClaimToken();
      commitFor(ticket, (current) => ({ ...current, credentials: { email: email.trim(), hasPassword: password !== '' } }));
      void refreshStatus();
      return emailSent ? { ok: true } : { ok: true, warning: t('app.identity.claimEmailNotSent') };
    };

    const logOut = async ({ clearDevice = false }: { clearDevice?: boolean } = {}): Promise<void> => {
      // First of all: whatever is still on its way for this member is dropped when it lands.
      endSessionEra();
      retireToken(tokenRef.current);
      setAccountStatus(null);
      stateRef.current = EMPTY_STATE;
      setState(EMPTY_STATE);
      await forgetMember({ clearDevice }, signOut);
      reloadPage();
    };

    return {
      addIdentity,
      selectIdentity,
      setProximity,
      renameIdentity,
      removeIdentity,
      setIdentityImage,
      removeIdentityImage,
      setCredentials,
      logOut,
    };
  }, [commit, commitFor, refreshStatus, signOut, writeGuard]);

  const value = useMemo<IdentityStore>(() => {
    const known = accountStatus !== null;
    return {
      ready,
      identities: state.identities,
      selected: selectedIdentity(state),
      email: state.credentials.email,
      hasPassword: state.credentials.hasPassword,
      needsSetup: known ? accountStatus.isUnclaimed === true : needsCredentials(state),
      needsFinishSetup: known && accountStatus.isUnclaimed !== true && !accountStatus.hasFinishedSetup,
      accountStatus,
      refreshStatus,
      offline,
      statusFailure,
      syncIdentities,
      syncFailure,
      listed,
      ...operations,
    };
  }, [ready, state, accountStatus, offline, statusFailure, refreshStatus, syncIdentities, syncFailure, listed, operations]);

  return <IdentityContext.Provider value={value}>{children}</IdentityContext.Provider>;
}

export function useIdentity(): IdentityStore {
  const store = useContext(IdentityContext);
  if (!store) throw new Error('useIdentity must be used inside <IdentityProvider>');
  return store;
}
