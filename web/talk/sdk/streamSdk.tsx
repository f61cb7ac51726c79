// The talk area's adapter over the outside service's chat and video libraries and their
// widgets. It is loaded only when the talk connection is needed, with its style sheets, so
// none of it reaches the first screen's bundle.
import 'stream-chat-react/dist/css/index.css';
import '@stream-io/video-react-sdk/dist/css/styles.css';
import {
  CallControls,
  CallingState as SdkCallingState,
  createSoundDetector,
  DefaultParticipantViewUI,
  getAudioStream,
  OwnCapability,
  ParticipantsAudio,
  SpeakerLayout,
  StreamCall,
  StreamTheme,
  StreamVideo,
  StreamVideoClient,
  useCallStateHooks,
  useParticipantViewContext,
  type Call,
  type StreamVideoParticipant,
} from '@stream-io/video-react-sdk';
import { useMemo, type ComponentType, type ReactNode } from 'react';
import { StreamChat, type LocalMessage } from 'stream-chat';
import {
  Channel,
  Chat,
  EventComponent,
  MessageComposer,
  MessageList,
  MessageProvider,
  MessageUI,
  Thread,
  useMessageContext,
  Window,
  WithComponents,
  type EventComponentProps,
} from 'stream-chat-react';
import { balanceBidiControls } from '../../i18n/bidi.ts';
import { memberText } from '../../ui/index.ts';
import { CONNECT_TIMEOUT_MS, ServiceUnreachableError, withConnectTimeout } from './connectTimeout.ts';
import type {
  CallingState,
  CallParticipant,
  CallSnapshot,
  ChatChannel,
  ChatClient,
  ChatMessage,
  Observable,
  TalkSdk,
  TalkUser,
  TileOverlayProps,
  TokenProvider,
  VideoCall,
  VideoClient,
} from './types.ts';

export interface StreamSdkOptions {
  /** Our own limit on a chat connect (the library can wait forever). */
  connectTimeoutMs?: number;
  /** Service addresses; the libraries' own defaults unless given (tests point them at local servers). */
  chatBaseURL?: string;
  videoBaseURL?: string;
  videoLocationHintUrl?: string;
  /** Makes new chat clients instead of the library's page-wide one (tests). */
  freshChatClients?: boolean;
}

interface Subscribable<T> {
  subscribe(observer: (value: T) => void): { unsubscribe(): void };
}

/**
 * Several library streams folded into one value that is rebuilt when any of them moves. It
 * listens from its first use on, so that `get` answers the same object until something
 * changed (React requires that of a store's snapshot); it lives as long as the call or
 * client it watches.
 */
function combined<T>(sources: ReadonlyArray<Subscribable<unknown>>, build: () => T): Observable<T> {
  const listeners = new Set<() => void>();
  let value: T | undefined;
  let started = false;
  const start = () => {
    if (started) return;
    started = true;
    value = build();
    for (const source of sources) {
      source.subscribe(() => {
        value = build();
        for (const listener of [...listeners]) listener();
      });
    }
  };
  return {
    get: () => {
      start();
      return value as T;
    },
    subscribe(listener) {
      start();
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

function callingStateOf(state: SdkCallingState): CallingState {
  switch (state) {
    case SdkCallingState.IDLE:
      return 'idle';
    case SdkCallingState.RINGING:
      return 'ringing';
    case SdkCallingState.JOINING:
      return 'joining';
    case SdkCallingState.JOINED:
      return 'joined';
    case SdkCallingState.RECONNECTING:
    case SdkCallingState.MIGRATING:
    case SdkCallingState.OFFLINE:
      return 'reconnecting';
    case SdkCallingState.LEFT:
      return 'left';
    case SdkCallingState.RECONNECTING_FAILED:
      return 'failed';
    default:
      return 'unknown';
  }
}

function participantOf(p: StreamVideoParticipant): CallParticipant {
  return {
    userId: p.userId,
    sessionId: p.sessionId,
    name: p.name,
    image: p.image || null,
    isLocal: p.isLocalParticipant === true,
    isSpeaking: p.isSpeaking,
    audioStream: p.audioStream ?? null,
  };
}

/** A value of our own among the library's streams. */
function signal<T>(initial: T): Subscribable<T> & { get(): T; set(value: T): void } {
  let value = initial;
  const observers = new Set<(value: T) => void>();
  return {
    get: () => value,
    set(next) {
      if (Object.is(next, value)) return;
      value = next;
      for (const observer of [...observers]) observer(value);
    },
    subscribe(observer) {
      observers.add(observer);
      return { unsubscribe: () => observers.delete(observer) };
    },
  };
}

/**
 * Listens to the member's microphone on a stream of its own (sent nowhere) and reports
 * whether it hears speech; answers the way to stop, which also ends the stream.
 */
function listenForSpeech(call: Call, heard: (speaking: boolean) => void): () => void {
  let stopped = false;
  let stopDetector: (() => Promise<void>) | null = null;
  void (async () => {
    try {
      const deviceId = call.microphone.state.selectedDevice;
      const stream = await getAudioStream(deviceId ? { deviceId: { exact: deviceId } } : undefined);
      if (stopped) {
        for (const track of stream.getTracks()) track.stop();
        return;
      }
      stopDetector = createSoundDetector(stream, (state) => heard(state.isSoundDetected));
    } catch {
      // No microphone to listen to: nothing can be heard, so nothing is asked for.
    }
  })();
  return () => {
    stopped = true;
    heard(false);
    void stopDetector?.().catch(() => undefined);
    stopDetector = null;
  };
}

const rawCalls = new WeakMap<VideoCall, Call>();
const callWrappers = new WeakMap<Call, VideoCall>();

function wrapCall(call: Call): VideoCall {
  const known = callWrappers.get(call);
  if (known) return known;
  const { state } = call;
  // What our own listening hears, for a member the call does not let send audio.
  const heardSpeech = signal(false);
  const snapshot = (): CallSnapshot => {
    const creator = state.createdBy;
    const mic = call.microphone.state;
    return {
      ringing: call.ringing,
      callingState: callingStateOf(state.callingState),
      custom: state.custom ?? {},
      cameraDefaultOn: state.settings?.video.camera_default_on === true,
      creator: creator ? { id: creator.id, name: creator.name ?? null, image: creator.image ?? null } : null,
      participants: state.participants.map(participantOf),
      microphone: { muted: mic.status !== 'enabled', speakingWhileMuted: mic.speakingWhileMuted || heardSpeech.get() },
      canSendAudio: state.ownCapabilities.includes(OwnCapability.SEND_AUDIO),
    };
  };
  const wrapper: VideoCall = {
    type: call.type,
    id: call.id,
    state: combined(
      [
        state.callingState$,
        state.custom$,
        state.settings$,
        state.createdBy$,
        state.participants$,
        state.ownCapabilities$,
        call.microphone.state.status$,
        call.microphone.state.speakingWhileMuted$,
        heardSpeech,
      ],
      snapshot,
    ),
    join: async () => {
      await call.join();
    },
    leave: () => call.leave(),
    decline: () => call.leave({ reject: true, reason: 'decline' }),
    setCamera: (on) => (on ? call.camera.enable() : call.camera.disable()),
    enableMicrophone: () => call.microphone.enable(),
    toggleMicrophone: () => call.microphone.toggle(),
    disableMicrophone: () => call.microphone.disable(),
    sendCustomEvent: async (type) => {
      await call.sendCustomEvent({ type });
    },
    listenForSpeech: () => listenForSpeech(call, heardSpeech.set),
    onCustomEvent: (listener) =>
      call.on('custom', (event) => {
        const custom = (event as { custom?: Record<string, unknown> }).custom ?? {};
        listener({ type: typeof custom.type === 'string' ? custom.type : '', userId: event.user?.id ?? null });
      }),
  };
  callWrappers.set(call, wrapper);
  rawCalls.set(wrapper, call);
  return wrapper;
}

const rawVideoClients = new WeakMap<VideoClient, StreamVideoClient>();
const videoWrappers = new WeakMap<StreamVideoClient, VideoClient>();
const rawChatClients = new WeakMap<ChatClient, StreamChat>();
const rawChannels = new WeakMap<ChatChannel, ReturnType<StreamChat['channel']>>();

function messageOf(message: LocalMessage): ChatMessage {
  const created = message.created_at as Date | string | undefined;
  const deleted = message.deleted_at as Date | string | null | undefined;
  const iso = (value: Date | string | null | undefined) =>
    value instanceof Date ? (Number.isNaN(value.getTime()) ? null : value.toISOString()) : typeof value === 'string' ? value : null;
  return {
    id: message.id,
    userId: message.user?.id ?? null,
    createdAt: iso(created),
    type: message.type ?? null,
    deletedAt: iso(deleted),
    text: typeof message.text === 'string' ? message.text : null,
    fields: message as unknown as Record<string, unknown>,
  };
}

/**
 * A message as the chat widgets draw it: its author's name and its text without the direction
 * controls that would reorder them or what the widgets put beside them (the time), and the
 * name clamped as every member's name is. The message itself when nothing changes.
 */
function shownMessage(message: LocalMessage): LocalMessage {
  const name = message.user?.name;
  const shownName = typeof name === 'string' ? memberText(name, 'name') : name;
  const shownText = typeof message.text === 'string' ? balanceBidiControls(message.text) : message.text;
  if (shownName === name && shownText === message.text) return message;
  return { ...message, text: shownText, ...(message.user ? { user: { ...message.user, name: shownName } } : {}) };
}

/** What a normal close of the chat socket carries: the service's own refusal (a bad token), which the library reports itself. */
const CLOSED_BY_SERVICE = 1000;

/**
 * The first failure of the chat socket while the library connects: a connection refused at
 * once (or cut before the service said a word) fails the connect at once, where the library
 * would try again and again until its time-out. `stop` puts the library's handlers back.
 */
function firstSocketFailure(raw: StreamChat): { failed: Promise<never>; stop(): void } {
  const connection = raw.wsConnection;
  if (!connection) return { failed: new Promise<never>(() => undefined), stop: () => undefined };
  const { onerror, onclose } = connection;
  let fail: (error: Error) => void = () => undefined;
  const failed = new Promise<never>((_resolve, reject) => {
    fail = reject;
  });
  const stop = () => {
    if (connection.onerror !== onerror) connection.onerror = onerror;
    if (connection.onclose !== onclose) connection.onclose = onclose;
  };
  connection.onerror = (wsID, event) => {
    stop();
    fail(new ServiceUnreachableError());
    onerror(wsID, event);
  };
  connection.onclose = (wsID, event) => {
    if (event.code !== CLOSED_BY_SERVICE) {
      stop();
      fail(new ServiceUnreachableError());
    }
    onclose(wsID, event);
  };
  return { failed, stop };
}

function required<K extends object, V>(map: WeakMap<K, V>, key: K, what: string): V {
  const value = map.get(key);
  if (value === undefined) throw new Error(`${what} was not made by this adapter`);
  return value;
}

export function createStreamSdk(options: StreamSdkOptions = {}): TalkSdk {
  const connectTimeoutMs = options.connectTimeoutMs ?? CONNECT_TIMEOUT_MS;
  let pageChat: { client: ChatClient; raw: StreamChat } | null = null;

  function chatClient(apiKey: string): ChatClient {
    if (pageChat && pageChat.client.apiKey === apiKey) return pageChat.client;
    const chatOptions = options.chatBaseURL ? { baseURL: options.chatBaseURL } : {};
    const raw = options.freshChatClients ? new StreamChat(apiKey, chatOptions) : StreamChat.getInstance(apiKey, chatOptions);
    // The library's own wait for its connection, 15 s unless told: as long as the video client's.
    raw.defaultWSTimeout = connectTimeoutMs;
    const client: ChatClient = {
      apiKey,
      connectedUserId: () => raw.userID ?? null,
      async connectUser(user: TalkUser, tokenProvider: TokenProvider) {
        const connecting = raw.connectUser({ id: user.id, name: user.name, ...(user.image ? { image: user.image } : {}) }, tokenProvider);
        const unreachable = firstSocketFailure(raw);
        try {
          await withConnectTimeout(Promise.race([connecting, unreachable.failed]), connectTimeoutMs, () => {
            void raw.disconnectUser().catch(() => undefined);
          });
        } catch (error) {
          // The library would go on trying in the background; the member hears of it now.
          if (error instanceof ServiceUnreachableError) void raw.disconnectUser().catch(() => undefined);
          throw error;
        } finally {
          unreachable.stop();
        }
      },
      disconnectUser: () => raw.disconnectUser(),
      channel(type, id) {
        const channel = raw.channel(type, id);
        const wrapper: ChatChannel = {
          type,
          id,
          watch: async () => {
            await channel.watch();
          },
          stopWatching: async () => {
            await channel.stopWatching();
          },
        };
        rawChannels.set(wrapper, channel);
        return wrapper;
      },
    };
    rawChatClients.set(client, raw);
    pageChat = { client, raw };
    return client;
  }

  function createVideoClient(apiKey: string, user: TalkUser, tokenProvider: TokenProvider): VideoClient {
    const raw = StreamVideoClient.getOrCreateInstance({
      apiKey,
      user: { id: user.id, name: user.name, ...(user.image ? { image: user.image } : {}), type: 'authenticated' },
      tokenProvider,
      options: {
        rejectCallWhenBusy: true,
        // Bounded retries: without them the library keeps trying for minutes when offline.
        defaultWsTimeout: CONNECT_TIMEOUT_MS,
        maxConnectUserRetries: 3,
        ...(options.videoBaseURL ? { baseURL: options.videoBaseURL } : {}),
        ...(options.videoLocationHintUrl ? { locationHintUrl: options.videoLocationHintUrl } : {}),
      },
    });
    const known = videoWrappers.get(raw);
    if (known) return known;
    const madeCalls = new Map<string, Call>();
    const client: VideoClient = {
      apiKey,
      userId: user.id,
      calls: combined([raw.state.calls$], () => raw.state.calls.map(wrapCall)),
      call(type, id) {
        // The library reuses calls it tracks (a ringing or joined one); one made here and not
        // left yet is reused as well, so a view that takes the call again never makes a twin.
        const key = `${type}:${id}`;
        const tracked = raw.state.calls.find((c) => c.type === type && c.id === id);
        const made = madeCalls.get(key);
        const call = tracked ?? (made && made.state.callingState !== SdkCallingState.LEFT ? made : raw.call(type, id));
        madeCalls.set(key, call);
        return wrapCall(call);
      },
      disconnectUser: () => raw.disconnectUser(),
    };
    rawVideoClients.set(client, raw);
    videoWrappers.set(raw, client);
    return client;
  }

  return {
    chatClient,
    createVideoClient,
    disconnectVideoClient: (client) => client.disconnectUser(),
    widgets: {
      ChatRoot: ({ client, theme, children }) => (
        <Chat client={required(rawChatClients, client, 'chat client')} theme={theme}>
          {children}
        </Chat>
      ),
      ChannelView: ({ channel, renderMessage }) => <StreamChannelView channel={channel} renderMessage={renderMessage} />,
      VideoRoot: ({ client, children }) => <StreamVideo client={required(rawVideoClients, client, 'video client')}>{children}</StreamVideo>,
      CallScope: ({ call, children }) => <StreamCall call={required(rawCalls, call, 'call')}>{children}</StreamCall>,
      CallAudio: StreamCallAudio,
      SpeakerStage: ({ className, onLeave, TileOverlay }) => <StreamStage className={className} onLeave={onLeave} TileOverlay={TileOverlay} />,
    },
  };
}

function StreamChannelView({
  channel,
  renderMessage,
}: {
  channel: ChatChannel;
  renderMessage: (message: ChatMessage, Default: ComponentType) => ReactNode;
}) {
  // The override is rebuilt only when the rule changes, so the list keeps its rows.
  const overrides = useMemo(() => {
    function RuledMessage() {
      const context = useMessageContext('RuledMessage');
      const shown = useMemo(() => {
        const message = shownMessage(context.message);
        return message === context.message ? context : { ...context, message };
      }, [context]);
      return <MessageProvider value={shown}>{renderMessage(messageOf(context.message), MessageUI)}</MessageProvider>;
    }
    // The widgets draw a message of the service's "system" type with a component of their own,
    // past the message override: it takes the same rule, or its raw text would show, deleted or not.
    function RuledServiceLine({ message, ...rest }: EventComponentProps) {
      const shown = shownMessage(message);
      // The widgets' own drawing of such a line knows no deletion: a deleted one says nothing.
      const deleted = message.type === 'deleted' || !!message.deleted_at;
      const Default = () => (deleted ? null : <EventComponent {...rest} message={shown} />);
      return <>{renderMessage(messageOf(message), Default)}</>;
    }
    return { Message: RuledMessage, MessageSystem: RuledServiceLine };
  }, [renderMessage]);
  return (
    <WithComponents overrides={overrides}>
      <Channel channel={required(rawChannels, channel, 'channel')}>
        <Window>
          <MessageList />
          <MessageComposer />
        </Window>
        <Thread />
      </Channel>
    </WithComponents>
  );
}

function StreamCallAudio() {
  const { useRemoteParticipants } = useCallStateHooks();
  return <ParticipantsAudio participants={useRemoteParticipants()} />;
}

function StreamStage({ className, onLeave, TileOverlay }: { className: string; onLeave: () => void; TileOverlay: ComponentType<TileOverlayProps> }) {
  const Tile = useMemo(() => {
    function TileUI() {
      const { participant, participantViewElement } = useParticipantViewContext();
      return (
        <TileOverlay
          userId={participant.userId}
          isLocal={participant.isLocalParticipant === true}
          Default={DefaultParticipantViewUI}
          tile={participantViewElement ?? null}
        />
      );
    }
    return TileUI;
  }, [TileOverlay]);
  return (
    <StreamTheme className={className}>
      {/* Muted: the call's sound plays through CallAudio, for the tiles off the page as well. */}
      <SpeakerLayout participantsBarPosition="bottom" ParticipantViewUISpotlight={Tile} ParticipantViewUIBar={Tile} muted />
      <CallControls onLeave={onLeave} />
    </StreamTheme>
  );
}

export const streamSdk: TalkSdk = createStreamSdk();
