import type { ComponentType, ReactNode } from 'react';

/*
 * The talk area's one view of the outside chat and video service. Only the adapter that
 * implements these interfaces imports the service's libraries; every other module works
 * through them, so tests and the end-to-end build can put fakes behind them.
 */

/** A value that changes over time; `get` answers the latest, listeners hear each change. */
export interface Observable<T> {
  get(): T;
  subscribe(listener: () => void): () => void;
}

export interface TalkUser {
  id: string;
  name: string;
  /** Left out when the identity has no picture. */
  image?: string;
}

/** Fetches a fresh service token whenever a library asks for one. */
export type TokenProvider = () => Promise<string>;

/** One chat message as the talk area reads it. */
export interface ChatMessage {
  id: string;
  /** The sender's service user id; null when the message has none. */
  userId: string | null;
  /** ISO time of creation, or null. */
  createdAt: string | null;
  type: string | null;
  deletedAt: string | null;
  text: string | null;
  /** Every field of the message as sent, among them the backend's system-line fields. */
  fields: Readonly<Record<string, unknown>>;
}

export interface ChatChannel {
  readonly type: string;
  readonly id: string;
  watch(): Promise<void>;
  stopWatching(): Promise<void>;
}

/** The page's one chat client. */
export interface ChatClient {
  readonly apiKey: string;
  /** The id of the user connected now, or null. */
  connectedUserId(): string | null;
  /** Connects a user; fails on our own time-out when the service does not answer. */
  connectUser(user: TalkUser, tokenProvider: TokenProvider): Promise<void>;
  disconnectUser(): Promise<void>;
  channel(type: string, id: string): ChatChannel;
}

export type CallingState = 'idle' | 'ringing' | 'joining' | 'joined' | 'reconnecting' | 'left' | 'failed' | 'unknown';

export interface CallParticipant {
  userId: string;
  /** The participant's session in the call; one user may be in a call twice. */
  sessionId: string;
  name: string;
  image: string | null;
  isLocal: boolean;
  isSpeaking: boolean;
  audioStream: MediaStream | null;
}

export interface CallCreator {
  id: string;
  name: string | null;
  image: string | null;
}

/** What a call looks like at one moment. */
export interface CallSnapshot {
  ringing: boolean;
  callingState: CallingState;
  custom: Readonly<Record<string, unknown>>;
  cameraDefaultOn: boolean;
  creator: CallCreator | null;
  participants: readonly CallParticipant[];
  microphone: { muted: boolean; speakingWhileMuted: boolean };
  /** The call grants this member the capability to send audio. */
  canSendAudio: boolean;
}

export interface CustomCallEvent {
  type: string;
  /** The sender's service user id, when known. */
  userId: string | null;
}

export interface VideoCall {
  readonly type: string;
  readonly id: string;
  readonly state: Observable<CallSnapshot>;
  join(): Promise<void>;
  leave(): Promise<void>;
  /** Leaves as a rejection with the reason "decline". */
  decline(): Promise<void>;
  setCamera(on: boolean): Promise<void>;
  enableMicrophone(): Promise<void>;
  toggleMicrophone(): Promise<void>;
  disableMicrophone(): Promise<void>;
  sendCustomEvent(type: string): Promise<void>;
  /**
   * Listens to the member's own microphone, sending nothing, and reports speech as speaking
   * while muted: the library listens so only while the call lets the member send audio.
   * Answers the way to stop.
   */
  listenForSpeech(): () => void;
  onCustomEvent(listener: (event: CustomCallEvent) => void): () => void;
}

export interface VideoClient {
  readonly apiKey: string;
  readonly userId: string;
  /** The user's calls, as the library knows them. */
  readonly calls: Observable<readonly VideoCall[]>;
  /** The call by type and id; an instance the client holds already is reused. */
  call(type: string, id: string): VideoCall;
  disconnectUser(): Promise<void>;
}

export interface TileOverlayProps {
  userId: string;
  isLocal: boolean;
  /** The widgets' own overlay of the tile (name, microphone state). */
  Default: ComponentType;
  /** The whole tile's element, once it is on the page: a press anywhere on it counts. */
  tile: HTMLElement | null;
}

export interface SpeakerStageProps {
  className: string;
  onLeave: () => void;
  TileOverlay: ComponentType<TileOverlayProps>;
}

export interface TalkWidgets {
  /** The chat widgets' root with the client and the theme classes. */
  ChatRoot: ComponentType<{ client: ChatClient; theme: string; children?: ReactNode }>;
  /** Channel scope with the message window (list and composer) and the thread view. */
  ChannelView: ComponentType<{
    channel: ChatChannel;
    renderMessage: (message: ChatMessage, Default: ComponentType) => ReactNode;
  }>;
  VideoRoot: ComponentType<{ client: VideoClient; children?: ReactNode }>;
  CallScope: ComponentType<{ call: VideoCall; children?: ReactNode }>;
  /**
   * Plays every remote participant's sound, inside the call scope. The stage's tiles play
   * none of their own, so the sound neither depends on the mode nor doubles in video.
   */
  CallAudio: ComponentType;
  /** The themed speaker layout (participant bar at the bottom) with the call controls. */
  SpeakerStage: ComponentType<SpeakerStageProps>;
}

export interface TalkSdk {
  /** The page's one chat client for the API key. */
  chatClient(apiKey: string): ChatClient;
  /** One video client per API key and user; an existing one is reused. Rejects rings when busy. */
  createVideoClient(apiKey: string, user: TalkUser, tokenProvider: TokenProvider): VideoClient;
  disconnectVideoClient(client: VideoClient): Promise<void>;
  widgets: TalkWidgets;
}
