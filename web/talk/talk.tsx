import { createContext, lazy, Suspense, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { isApiError } from '../api/apiError.ts';
import { fetchTalkToken } from '../api/talk.ts';
import type { ChatClient, TalkSdk, VideoClient } from './sdk/types.ts';
import { failureDetail } from './failureDetail.ts';
import { loadTalkSdk } from './sdk/loadTalkSdk.ts';
import { makeTokenProvider } from './tokenProvider.ts';
import { hasWebRtc, VIDEO_SUPPORTED } from './webrtc.ts';
import { isLocalIdentityId } from '../state/identityState.ts';
import { loadTalkCache, saveTalkCache } from '../platform/storage.ts';
import { useTalkAccess } from './talkAccess.ts';

export type TalkStatus = 'idle' | 'connecting' | 'connected' | 'unavailable' | 'failed';

export interface Talk {
  status: TalkStatus;
  /**
   * What the last failed attempt said, as a detail under the screen's own text: a backend
   * refusal in the store form (the server's message or an untranslated `errors.` key), else
   * the chat library's own words; null when there is nothing more to say.
   */
  error: string | null;
  chatClient: ChatClient | null;
  videoClient: VideoClient | null;
  userId: string | null;
  /** Voice and video can run here: the build offers them and the window has WebRTC. */
  videoSupported: boolean;
  /** The loaded adapter (its widgets), once a connection has been asked for. */
  sdk: TalkSdk | null;
  /** Whether a connection could be made now (signed in, a token, a real identity). */
  eligible: boolean;
  /**
   * Not eligible yet, but soon: the start or the identity store is still settling, or the
   * placeholder identity is on its way to the backend (there is a token to take it there).
   */
  settling: boolean;
  /** Asks for the connection; once made or failed, asking again changes nothing. */
  connect(): void;
  /** The member's "Try again" after a failed or unavailable connection: one more run. */
  retry(): void;
}

interface TalkState {
  status: TalkStatus;
  error: string | null;
  chatClient: ChatClient | null;
  videoClient: VideoClient | null;
  userId: string | null;
}

const IDLE: TalkState = { status: 'idle', error: null, chatClient: null, videoClient: null, userId: null };

const TalkContext = createContext<Talk | null>(null);

// Calls can ring only once the talk libraries (themselves loaded lazily) are connected.
const RingingOverlay = lazy(async () => ({ default: (await import('./RingingOverlay.tsx')).RingingOverlay }));

/** One run of connecting: what it made, and whether it was torn down meanwhile. */
interface Run {
  torn: boolean;
  chat: ChatClient | null;
  video: VideoClient | null;
}

/** "Not set up" is told by the answer's status or code, never by words inside a message. */
function isUnavailable(error: unknown): boolean {
  return isApiError(error) && (error.status === 503 || error.code === 'talk_not_configured');
}

export interface TalkProviderProps {
  children?: ReactNode;
  /** Where the adapter comes from; the real libraries unless a test gives another. */
  loadSdk?: () => Promise<TalkSdk>;
}

export function TalkProvider({ children, loadSdk = loadTalkSdk }: TalkProviderProps) {
  const { status: authStatus, token, identity, playerId } = useTalkAccess();
  const [wanted, setWanted] = useState(false);
  // Wanted by the member who asked: once that member has gone (signed out, another signed in),
  // the next one on the device is not connected for them.
  const [askedAs, setAskedAs] = useState(playerId);
  if (askedAs !== playerId) {
    setAskedAs(playerId);
    if (askedAs !== null) setWanted(false);
  }
  // Bumped to try again after a failure that may have passed.
  const [attempt, setAttempt] = useState(0);
  const [state, setState] = useState<TalkState>(IDLE);
  const stateRef = useRef(state);
  stateRef.current = state;
  const [sdk, setSdk] = useState<TalkSdk | null>(null);
  const tokenRef = useRef(token);
  tokenRef.current = token;
  const identityRef = useRef(identity);
  identityRef.current = identity;
  const loadRef = useRef(loadSdk);
  loadRef.current = loadSdk;
  // Connection and teardown steps run one after the other; a failing step does not break it.
  const chain = useRef<Promise<void>>(Promise.resolve());
  const append = useCallback((step: () => Promise<void>) => {
    chain.current = chain.current.then(step).catch(() => undefined);
  }, []);

  const identityId = identity?.id ?? null;
  const eligible = authStatus === 'signedIn' && !!token && identityId !== null && !isLocalIdentityId(identityId);
  const settling = !eligible && (authStatus === 'loading' || (authStatus === 'signedIn' && !!token && identityId !== null && isLocalIdentityId(identityId)));
  const videoSupported = VIDEO_SUPPORTED && hasWebRtc();

  // A member who talked as this identity before is connected at start, so calls can ring.
  // Without WebRTC nothing can ring: the libraries load only once the member opens talk.
  useEffect(() => {
    if (!eligible || identityId === null || !videoSupported) return undefined;
    let live = true;
    void loadTalkCache().then((cache) => {
      if (live && cache?.identityId === identityId) setWanted(true);
    });
    return () => {
      live = false;
    };
  }, [eligible, identityId, videoSupported]);

  useEffect(() => {
    if (authStatus === 'signedOut') void saveTalkCache(null).catch(() => undefined);
  }, [authStatus]);

  useEffect(() => {
    if (!wanted || !eligible || identityId === null) return undefined;
    const run: Run = { torn: false, chat: null, video: null };
    const startToken = tokenRef.current as string;
    const startIdentity = identityRef.current;
    const tokenProvider = makeTokenProvider(identityId, () => tokenRef.current);

    append(async () => {
      if (run.torn) return;
      setState({ ...IDLE, status: 'connecting' });
      try {
        const loaded = await loadRef.current();
        if (run.torn) return;
        setSdk(loaded);
        const answer = await fetchTalkToken(startToken, identityId);
        if (run.torn) return;
        const user = {
          id: answer.userId,
          name: startIdentity?.name ?? '',
          ...(startIdentity?.imageUrl ? { image: startIdentity.imageUrl } : {}),
        };
        await saveTalkCache({ apiKey: answer.apiKey, userId: answer.userId, identityId, name: user.name, image: startIdentity?.imageUrl ?? null });
        const chat = loaded.chatClient(answer.apiKey);
        const previous = chat.connectedUserId();
        if (previous !== null && previous !== answer.userId) await chat.disconnectUser().catch(() => undefined);
        if (run.torn) return;
        run.chat = chat;
        await chat.connectUser(user, tokenProvider);
        if (run.torn) return;
        const video = videoSupported ? loaded.createVideoClient(answer.apiKey, user, tokenProvider) : null;
        run.video = video;
        setState({ status: 'connected', error: null, chatClient: chat, videoClient: video, userId: answer.userId });
      } catch (error) {
        if (run.torn) return;
        setState({ ...IDLE, status: isUnavailable(error) ? 'unavailable' : 'failed', error: failureDetail(error) });
      }
    });

    return () => {
      run.torn = true;
      setState(IDLE);
      append(async () => {
        const { chat, video } = run;
        run.chat = null;
        run.video = null;
        if (chat) await chat.disconnectUser().catch(() => undefined);
        if (video) await disconnectVideo(loadRef.current, video).catch(() => undefined);
      });
    };
  }, [wanted, eligible, identityId, append, videoSupported, attempt]);

  // A failed connection stays failed however often the area is opened (each try can take many
  // seconds against a service that cannot be reached); only the member's own retry runs again.
  const connect = useCallback(() => setWanted(true), []);
  const retry = useCallback(() => {
    const { status } = stateRef.current;
    if (status === 'failed' || status === 'unavailable') setAttempt((n) => n + 1);
  }, []);

  const value = useMemo<Talk>(
    () => ({
      status: eligible ? state.status : 'idle',
      error: state.error,
      chatClient: state.chatClient,
      videoClient: state.videoClient,
      userId: state.userId,
      videoSupported,
      sdk,
      eligible,
      settling,
      connect,
      retry,
    }),
    [eligible, settling, state, videoSupported, sdk, connect, retry],
  );

  const { videoClient } = state;
  return (
    <TalkContext.Provider value={value}>
      {children}
      {videoClient && sdk ? (
        <sdk.widgets.VideoRoot client={videoClient}>
          <Suspense fallback={null}>
            <RingingOverlay client={videoClient} />
          </Suspense>
        </sdk.widgets.VideoRoot>
      ) : null}
    </TalkContext.Provider>
  );
}

/** Disconnects a video client through the adapter (already loaded: it made the client). */
async function disconnectVideo(load: () => Promise<TalkSdk>, video: VideoClient): Promise<void> {
  await (await load()).disconnectVideoClient(video);
}

export function useTalk(): Talk {
  const talk = useContext(TalkContext);
  if (!talk) throw new Error('useTalk must be used inside <TalkProvider>');
  return talk;
}
