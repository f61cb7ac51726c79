// A stand-in for the outside chat and video service behind the talk adapter: unit tests
// drive it directly, and the end-to-end build (and only that build) puts it in place of the
// real libraries, since no service is reachable there.
import { createContext, useContext, useState, type ComponentType, type ReactNode } from 'react';
import { observableValue, useObservable, type ObservableValue } from './observableValue.ts';
import type {
  CallParticipant,
  CallSnapshot,
  ChatChannel,
  ChatClient,
  ChatMessage,
  CustomCallEvent,
  SpeakerStageProps,
  TalkSdk,
  TalkUser,
  TokenProvider,
  VideoCall,
  VideoClient,
} from './types.ts';

export interface FakeChannel extends ChatChannel {
  readonly messages: ObservableValue<readonly ChatMessage[]>;
  watching: boolean;
  /** Set to make the next watch fail with it. */
  failWatch: Error | null;
  post(message: Partial<ChatMessage> & { fields?: Record<string, unknown> }): ChatMessage;
}

export interface FakeChatClient extends ChatClient {
  readonly channels: Map<string, FakeChannel>;
  /** Every user connected, in order, and every disconnect as null. */
  readonly history: Array<string | null>;
  /** Set to make connects fail with it, or to hold them until released. */
  failConnect: Error | null;
  holdConnect: Promise<void> | null;
  tokenProvider: TokenProvider | null;
}

export interface FakeCall extends VideoCall {
  readonly snapshot: ObservableValue<CallSnapshot>;
  readonly sent: string[];
  /** How many listen for the member's speech now (`listenForSpeech`); speech itself is patched in. */
  listening: number;
  joins: number;
  leaves: number;
  declines: number;
  /** Rejected by the client as busy, never shown. */
  busyRejected: boolean;
  camera: boolean | null;
  failJoin: Error | null;
  patch(change: Partial<CallSnapshot>): void;
  emit(event: CustomCallEvent): void;
}

export interface FakeVideoClient extends VideoClient {
  readonly list: ObservableValue<readonly VideoCall[]>;
  disconnected: boolean;
  /**
   * A call that rings for this user. As the library does with busy rejection on, it is
   * declined as busy when another ringing call is neither idle, left nor failed.
   */
  ring(init: { id: string; type?: string; custom?: Record<string, unknown>; cameraDefaultOn?: boolean; creator?: CallSnapshot['creator'] }): FakeCall;
}

export interface FakeTalkSdk extends TalkSdk {
  readonly chat: Map<string, FakeChatClient>;
  readonly video: FakeVideoClient[];
  /** Set to make the next video client fail to be made. */
  failVideo: Error | null;
}

const EMPTY_SNAPSHOT: CallSnapshot = {
  ringing: false,
  callingState: 'idle',
  custom: {},
  cameraDefaultOn: false,
  creator: null,
  participants: [],
  microphone: { muted: true, speakingWhileMuted: false },
  canSendAudio: true,
};

let sequence = 0;

function fakeChannel(type: string, id: string, me: () => string | null): FakeChannel {
  const messages = observableValue<readonly ChatMessage[]>([]);
  const channel: FakeChannel = {
    type,
    id,
    messages,
    watching: false,
    failWatch: null,
    async watch() {
      await Promise.resolve();
      if (channel.failWatch) {
        const error = channel.failWatch;
        channel.failWatch = null;
        throw error;
      }
      channel.watching = true;
    },
    async stopWatching() {
      channel.watching = false;
    },
    post(init) {
      const message: ChatMessage = {
        id: init.id ?? `m-${++sequence}`,
        userId: init.userId === undefined ? me() : init.userId,
        createdAt: init.createdAt === undefined ? new Date().toISOString() : init.createdAt,
        type: init.type ?? 'regular',
        deletedAt: init.deletedAt ?? null,
        text: init.text ?? null,
        fields: init.fields ?? {},
      };
      messages.set([...messages.get(), message]);
      return message;
    },
  };
  return channel;
}

function fakeChatClient(apiKey: string): FakeChatClient {
  let user: string | null = null;
  const client: FakeChatClient = {
    apiKey,
    channels: new Map(),
    history: [],
    failConnect: null,
    holdConnect: null,
    tokenProvider: null,
    connectedUserId: () => user,
    async connectUser(next: TalkUser, tokenProvider: TokenProvider) {
      if (client.holdConnect) await client.holdConnect;
      if (client.failConnect) throw client.failConnect;
      // As the service does: the connect asks for a token first.
      await tokenProvider();
      client.tokenProvider = tokenProvider;
      user = next.id;
      client.history.push(next.id);
    },
    async disconnectUser() {
      user = null;
      client.tokenProvider = null;
      client.history.push(null);
    },
    channel(type, id) {
      // As the service's library does, synchronously, before any request.
      if (type.includes(':') || id.includes(':')) throw new Error(`Invalid channel ${type}:${id}, can't contain the : character`);
      const key = `${type}:${id}`;
      let channel = client.channels.get(key);
      if (!channel) {
        channel = fakeChannel(type, id, () => user);
        client.channels.set(key, channel);
      }
      return channel;
    },
  };
  return client;
}

function fakeCall(type: string, id: string, me: TalkUser, init: Partial<CallSnapshot> = {}, onGone: (call: FakeCall) => void = () => undefined): FakeCall {
  const snapshot = observableValue<CallSnapshot>({ ...EMPTY_SNAPSHOT, ...init });
  const listeners = new Set<(event: CustomCallEvent) => void>();
  const patch = (change: Partial<CallSnapshot>) => snapshot.set({ ...snapshot.get(), ...change });
  const local = (): CallParticipant => ({
    userId: me.id,
    sessionId: `s-${me.id}`,
    name: me.name,
    image: me.image ?? null,
    isLocal: true,
    isSpeaking: false,
    audioStream: null,
  });
  const call: FakeCall = {
    type,
    id,
    state: snapshot,
    snapshot,
    sent: [],
    listening: 0,
    joins: 0,
    leaves: 0,
    declines: 0,
    busyRejected: false,
    camera: null,
    failJoin: null,
    patch,
    emit: (event) => {
      for (const listener of [...listeners]) listener(event);
    },
    async join() {
      call.joins += 1;
      patch({ callingState: 'joining' });
      await Promise.resolve();
      if (call.failJoin) {
        patch({ callingState: 'failed' });
        throw call.failJoin;
      }
      const others = snapshot.get().participants.filter((p) => !p.isLocal);
      patch({ callingState: 'joined', participants: [local(), ...others] });
    },
    // As the library does, a call that was left is no longer among the client's calls.
    async leave() {
      call.leaves += 1;
      patch({ callingState: 'left', participants: [] });
      onGone(call);
    },
    async decline() {
      call.declines += 1;
      patch({ callingState: 'left' });
      onGone(call);
    },
    async setCamera(on) {
      call.camera = on;
    },
    async enableMicrophone() {
      patch({ microphone: { ...snapshot.get().microphone, muted: false } });
    },
    async toggleMicrophone() {
      const { microphone } = snapshot.get();
      patch({ microphone: { ...microphone, muted: !microphone.muted } });
    },
    async disableMicrophone() {
      patch({ microphone: { ...snapshot.get().microphone, muted: true } });
    },
    async sendCustomEvent(eventType) {
      call.sent.push(eventType);
    },
    listenForSpeech() {
      call.listening += 1;
      let stopped = false;
      return () => {
        if (stopped) return;
        stopped = true;
        call.listening -= 1;
      };
    },
    onCustomEvent(listener) {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
  return call;
}

function fakeVideoClient(apiKey: string, user: TalkUser): FakeVideoClient {
  const list = observableValue<readonly VideoCall[]>([]);
  const gone = (call: FakeCall) => list.set(list.get().filter((c) => c !== call));
  const find = (type: string, id: string) => list.get().find((c) => c.type === type && c.id === id) as FakeCall | undefined;
  const client: FakeVideoClient = {
    apiKey,
    userId: user.id,
    calls: list,
    list,
    disconnected: false,
    call(type, id) {
      const known = find(type, id);
      if (known) return known;
      const made = fakeCall(type, id, user, {}, gone);
      list.set([...list.get(), made]);
      return made;
    },
    async disconnectUser() {
      client.disconnected = true;
    },
    ring({ id, type = 'default', custom = {}, cameraDefaultOn = false, creator = null }) {
      const busy = list.get().some((c) => {
        const s = c.state.get();
        return s.ringing && s.callingState !== 'idle' && s.callingState !== 'left' && s.callingState !== 'failed';
      });
      const made = fakeCall(type, id, user, { ringing: true, callingState: 'ringing', custom, cameraDefaultOn, creator }, gone);
      if (busy) {
        made.busyRejected = true;
        made.patch({ callingState: 'left' });
        return made;
      }
      list.set([...list.get(), made]);
      return made;
    },
  };
  return client;
}

const ChannelContext = createContext<FakeChannel | null>(null);

function FakeMessage({ message }: { message: ChatMessage }) {
  return (
    <div className="op-fake-message" data-user={message.userId ?? ''}>
      {message.text}
    </div>
  );
}

function FakeChannelView({ channel, renderMessage }: { channel: ChatChannel; renderMessage: (message: ChatMessage, Default: ComponentType) => ReactNode }) {
  const fake = channel as FakeChannel;
  const messages = useObservable(fake.messages);
  const [draft, setDraft] = useState('');
  const send = () => {
    if (draft.trim() === '') return;
    fake.post({ text: draft });
    setDraft('');
  };
  return (
    <ChannelContext.Provider value={fake}>
      <div className="op-fake-channel" data-channel={`${channel.type}:${channel.id}`}>
        <div role="log">
          {messages.map((message) => (
            <div key={message.id}>{renderMessage(message, () => <FakeMessage message={message} />)}</div>
          ))}
        </div>
        <form
          onSubmit={(event) => {
            event.preventDefault();
            send();
          }}
        >
          <textarea aria-label="Message" value={draft} onChange={(event) => setDraft(event.target.value)} />
          <button type="submit">Send</button>
        </form>
      </div>
    </ChannelContext.Provider>
  );
}

function FakeTile({ participant: p, TileOverlay }: { participant: CallParticipant; TileOverlay: SpeakerStageProps['TileOverlay'] }) {
  const [tile, setTile] = useState<HTMLDivElement | null>(null);
  return (
    <div ref={setTile} className="op-fake-tile" data-user={p.userId}>
      <TileOverlay userId={p.userId} isLocal={p.isLocal} Default={() => <span>{p.name}</span>} tile={tile} />
    </div>
  );
}

function FakeSpeakerStage({ className, onLeave, TileOverlay }: SpeakerStageProps) {
  const call = useContext(CallContext);
  const snapshot = useObservable(call?.state ?? EMPTY_CALL_STATE);
  return (
    <div className={className}>
      <div className="op-fake-tiles">
        {snapshot.participants.map((p) => (
          <FakeTile key={p.sessionId} participant={p} TileOverlay={TileOverlay} />
        ))}
      </div>
      <button type="button" onClick={onLeave}>
        Leave call
      </button>
    </div>
  );
}

/** As the library does: one playing element per remote participant with sound. */
function FakeCallAudio() {
  const call = useContext(CallContext);
  const snapshot = useObservable(call?.state ?? EMPTY_CALL_STATE);
  return (
    <>
      {snapshot.participants
        .filter((p) => !p.isLocal && p.audioStream)
        .map((p) => (
          <audio key={p.sessionId} data-user-id={p.userId} />
        ))}
    </>
  );
}

const CallContext = createContext<VideoCall | null>(null);
const EMPTY_CALL_STATE = observableValue(EMPTY_SNAPSHOT);

export function createFakeTalkSdk(): FakeTalkSdk {
  const sdk: FakeTalkSdk = {
    chat: new Map(),
    video: [],
    failVideo: null,
    chatClient(apiKey) {
      let client = sdk.chat.get(apiKey);
      if (!client) {
        client = fakeChatClient(apiKey);
        sdk.chat.set(apiKey, client);
      }
      return client;
    },
    createVideoClient(apiKey, user) {
      if (sdk.failVideo) throw sdk.failVideo;
      const known = sdk.video.find((c) => c.apiKey === apiKey && c.userId === user.id && !c.disconnected);
      if (known) return known;
      const client = fakeVideoClient(apiKey, user);
      sdk.video.push(client);
      return client;
    },
    async disconnectVideoClient(client) {
      await client.disconnectUser();
    },
    widgets: {
      ChatRoot: ({ theme, children }) => <div className={theme}>{children}</div>,
      ChannelView: FakeChannelView,
      VideoRoot: ({ children }) => <>{children}</>,
      CallScope: ({ call, children }) => <CallContext.Provider value={call}>{children}</CallContext.Provider>,
      CallAudio: FakeCallAudio,
      SpeakerStage: FakeSpeakerStage,
    },
  };
  return sdk;
}
