import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useNavigate, type NavigateFunction } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import Conversation from '../app/talk/conversation.tsx';
import { I18nProvider } from '../i18n/index.ts';
import type { Talk } from './talk.tsx';
import type { TalkAccess } from './talkAccess.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { createFakeTalkSdk } from './sdk/fakeSdk.tsx';

vi.setConfig({ testTimeout: 30_000 });

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
const access = vi.hoisted(() => ({ current: null as unknown as TalkAccess }));
vi.mock('./talkAccess.ts', () => ({ useTalkAccess: () => access.current }));
vi.mock('../state/session.tsx', () => ({ useAppSession: () => ({ sessionId: null }) }));
const talk = vi.hoisted(() => ({ current: null as unknown as Talk }));
vi.mock('./talk.tsx', () => ({ useTalk: () => talk.current }));

const backend = useTestBackend(target);

function connected(over: Partial<Talk> = {}): Talk {
  const sdk = createFakeTalkSdk();
  const chatClient = sdk.chatClient('key');
  return { status: 'connected', error: null, chatClient, videoClient: null, userId: 'identity-a', videoSupported: false, sdk, eligible: true, settling: false, connect: vi.fn(), retry: vi.fn(), ...over };
}

// The screen's own router, for a test that moves to another conversation as a link would.
let go: NavigateFunction = () => undefined;
function Steer() {
  go = useNavigate();
  return null;
}

async function circleOf(player: TestPlayer, name: string): Promise<string> {
  const { id } = (await backend.control('POST', '/circles', { name, type: 'Family', members: [{ playerId: player.playerId, role: 'Owner' }] })) as { id: string };
  return id;
}

async function open(player: TestPlayer, mode = 'Text') {
  const id = await circleOf(player, 'Crew');
  access.current = { status: 'signedIn', playerId: player.playerId, token: player.token, identity: { id: 'identity-a', name: 'Alice', imageUrl: null, isDefault: true, createdAt: 0 } };
  render(
    <I18nProvider>
      <MemoryRouter initialEntries={[`/talk/conversation?kind=Circle&id=${id}&mode=${mode}`]}>
        <Steer />
        <Routes>
          <Route path="/talk/conversation" element={<Conversation />} />
          <Route path="/talk/session/:id" element={<p>record screen</p>} />
          <Route path="/" element={<p>home screen</p>} />
        </Routes>
      </MemoryRouter>
    </I18nProvider>,
  );
  await screen.findByText('Crew');
  return id;
}

const calls = async (path: string) => (await backend.requests()).filter((r) => r.path === path);

beforeEach(() => {
  localStorage.clear();
  talk.current = connected();
});

describe('conversation screen', () => {
  it.each(['Voice', 'Video'])('without calls in this window, a conversation asked for in %s opens and starts as a chat', async (mode) => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    await open(player, mode);
    await waitFor(() => expect(document.querySelector('.op-fake-channel')).not.toBeNull());
    expect(screen.getByRole('radio', { name: 'Chat' }).getAttribute('aria-checked')).toBe('true');
    expect((screen.getByRole('radio', { name: 'Voice' }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole('radio', { name: 'Video' }) as HTMLButtonElement).disabled).toBe(true);
    // Told once, and that chat works only while it does.
    expect(screen.getAllByText('Voice and video are not available in this window.')).toHaveLength(1);
    expect(screen.getAllByText('Chat works as usual.')).toHaveLength(1);
    expect((await calls('/api/mobile/talk/open')).map((r) => (r.body as { mode: string }).mode)).toEqual(['Text']);

    fireEvent.click(screen.getByRole('button', { name: 'New conversation' }));
    await screen.findByText(/in progress since/);
    const [record] = (await backend.control('GET', '/talk/sessions')) as Array<{ modesUsed: string[] }>;
    expect(record?.modesUsed).toEqual(['Text']);
    const started = (await calls('/api/mobile/talk/open')).at(-1)?.body as { mode: string; startIfNone?: boolean };
    expect(started).toMatchObject({ mode: 'Text', startIfNone: true });
    // A switch that cannot be pressed sends nothing either (a keyboard or a script).
    fireEvent.click(screen.getByRole('radio', { name: 'Voice' }));
    expect(screen.getByRole('radio', { name: 'Chat' }).getAttribute('aria-checked')).toBe('true');
    expect(await calls('/api/mobile/talk/heartbeat')).toHaveLength(0);
    expect(talk.current.connect).toHaveBeenCalled();
  });

  it.each([
    { name: "a backend refusal's key, translated", error: 'errors.network', detail: 'We could not reach Orvantance Pellit. Check your connection and try again.' },
    { name: "the chat library's own words", error: 'initial WS connection could not be established', detail: 'initial WS connection could not be established' },
    { name: 'nothing more to say', error: null, detail: null },
  ])('a failed chat connection says so in our words, with $name below, and offers to try again', async ({ error, detail }) => {
    talk.current = connected({ status: 'failed', error, chatClient: null });
    const player = await backend.createPlayer({ nickname: 'alice' });
    await open(player, 'Voice');
    const title = await screen.findByText('Could not connect to the chat service.');
    const body = title.parentElement as HTMLElement;
    const lines = [...body.querySelectorAll('span')].map((el) => el.textContent);
    expect(lines).toEqual(['Could not connect to the chat service.', ...(detail ? [detail] : []), 'Try again']);
    // The notice next to the failure does not say that chat works.
    screen.getByText('Voice and video are not available in this window.');
    expect(screen.queryByText('Chat works as usual.')).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(talk.current.retry).toHaveBeenCalledTimes(1);
  });

  it.each([
    { locale: 'de', title: 'Keine Verbindung zum Chatdienst.', retry: 'Erneut versuchen' },
    { locale: 'ja', title: 'チャットサービスに接続できませんでした。', retry: 'もう一度試す' },
  ])('in $locale a failed chat connection is told in that language, the library English only below it', async ({ locale, title, retry }) => {
    Object.defineProperty(navigator, 'languages', { configurable: true, get: () => [locale] });
    try {
      talk.current = connected({ status: 'failed', error: 'initial WS connection could not be established', chatClient: null });
      const player = await backend.createPlayer({ nickname: 'alice' });
      await open(player, 'Text');
      const shown = await screen.findByText(title);
      const lines = [...(shown.parentElement as HTMLElement).querySelectorAll('span')].map((el) => el.textContent);
      expect(lines).toEqual([title, 'initial WS connection could not be established', retry]);
      expect(screen.queryByText('Could not connect to the chat service.')).toBeNull();
    } finally {
      Reflect.deleteProperty(navigator, 'languages');
    }
  });

  it('says why the service is missing, with its message, and still opens and leaves the conversation', async () => {
    talk.current = connected({ status: 'unavailable', error: 'not here', chatClient: null });
    const player = await backend.createPlayer({ nickname: 'alice' });
    await open(player);
    await screen.findByText('Chat, voice and video are not set up on this server yet.');
    screen.getByText('not here');
    expect(await calls('/api/mobile/talk/open')).toHaveLength(1);
  });

  it('a channel the chat library refuses shows the chat failure under the header, with its way back', async () => {
    await backend.canned({ method: 'POST', path: '/api/mobile/talk/open', body: { channel: { type: 'messaging', id: 'circle:one' }, call: null, session: null, targetName: 'Crew' } });
    const player = await backend.createPlayer({ nickname: 'alice' });
    await open(player);
    await screen.findByText('The chat could not be opened.');
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await screen.findByText('home screen');
  });

  it('sends no rename for a blank name, and a failed rename ends nothing', async () => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    await open(player);
    fireEvent.click(await screen.findByRole('button', { name: 'New conversation' }));
    await screen.findByText(/in progress since/);

    fireEvent.click(screen.getByRole('button', { name: 'End' }));
    fireEvent.change(screen.getByLabelText('Name'), { target: { value: 'Plans' } });
    const [record] = (await backend.control('GET', '/talk/sessions')) as Array<{ id: string }>;
    await backend.canned({ method: 'PATCH', path: `/api/mobile/talk/sessions/${record?.id}`, status: 500, body: { error: 'No names today' }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'End it' }));
    await screen.findByText('No names today');
    expect(await calls('/api/mobile/talk/end')).toHaveLength(0);

    fireEvent.change(screen.getByLabelText('Name'), { target: { value: '   ' } });
    fireEvent.click(screen.getByRole('button', { name: 'End it' }));
    await screen.findByText('Conversation ended');
    expect((await backend.requests()).filter((r) => r.method === 'PATCH')).toHaveLength(1);
    expect(await calls('/api/mobile/talk/end')).toHaveLength(1);
    // The chat shows under the ended sheet, in text, with no record.
    expect((screen.getByRole('radio', { name: 'Chat' }) as HTMLElement).getAttribute('aria-checked')).toBe('true');
    fireEvent.click(screen.getByRole('button', { name: 'Open the record' }));
    await screen.findByText('record screen');
  });

  it('a summary that answers after the ended sheet was closed does not open it again', async () => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    await open(player);
    fireEvent.click(await screen.findByRole('button', { name: 'New conversation' }));
    await screen.findByText(/in progress since/);
    fireEvent.click(screen.getByRole('button', { name: 'End' }));
    fireEvent.click(screen.getByRole('button', { name: 'End it' }));
    await screen.findByText('Conversation ended');

    const [record] = (await backend.control('GET', '/talk/sessions')) as Array<{ id: string }>;
    const path = `/api/mobile/talk/sessions/${record?.id}`;
    const answer = (await (await fetch(`${target.origin}${path}`, { headers: { authorization: `Bearer ${player.token}` } })).json()) as Record<string, unknown>;
    await backend.canned({ method: 'POST', path: `${path}/summary`, status: 200, body: { ...answer, summary: 'Late words' }, delay: 400, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Generate summary' }));
    fireEvent.click(screen.getByRole('button', { name: 'Close' }));
    await waitFor(() => expect(screen.queryByText('Conversation ended')).toBeNull());
    await act(() => new Promise((resolve) => setTimeout(resolve, 700)));
    expect(screen.queryByText('Conversation ended')).toBeNull();
    expect(screen.queryByText('Late words')).toBeNull();
  });

  /** Starts a conversation whose record holds a live meeting in real life; its End meeting button and record path. */
  async function liveMeeting(player: TestPlayer) {
    await open(player);
    fireEvent.click(await screen.findByRole('button', { name: 'New conversation' }));
    await screen.findByText(/in progress since/);
    const [record] = (await backend.control('GET', '/talk/sessions')) as Array<{ id: string }>;
    await backend.control('POST', `/talk/sessions/${record?.id}/real-life`, { seconds: 120 });
    // A mode press sends a heartbeat, whose answer brings the meeting in.
    fireEvent.click(screen.getByRole('radio', { name: 'Chat' }));
    return { endMeeting: await screen.findByRole('button', { name: 'End meeting' }), path: `/api/mobile/talk/sessions/${record?.id}` };
  }

  it('a meeting that could not be ended says so as a failure, in place of its time, and can be ended again', async () => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    const { endMeeting, path } = await liveMeeting(player);
    await backend.canned({ method: 'POST', path: `${path}/real-life/end`, status: 500, body: { error: 'Meeting service down' }, times: 1 });
    fireEvent.click(endMeeting);
    expect((await screen.findByRole('alert')).textContent).toBe('Meeting service down');
    expect(screen.queryByText(/together for/i)).toBeNull();
    fireEvent.click(screen.getByRole('button', { name: 'End meeting' }));
    await waitFor(() => expect(screen.queryByText('Meeting in real life')).toBeNull());
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('a meeting ended in one conversation that answers after moving to another leaves the other as it is', async () => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    const other = await circleOf(player, 'Band');
    const { endMeeting, path } = await liveMeeting(player);
    const answer = await (await fetch(`${target.origin}${path}`, { headers: { authorization: `Bearer ${player.token}` } })).json();
    await backend.canned({ method: 'POST', path: `${path}/real-life/end`, status: 200, body: answer, delay: 400, times: 1 });
    fireEvent.click(endMeeting);
    await act(() => go(`/talk/conversation?kind=Circle&id=${other}&mode=Text`));
    await screen.findByText('Band');
    await act(() => new Promise((resolve) => setTimeout(resolve, 700)));
    expect(screen.queryByText(/in progress since/)).toBeNull();
    expect(screen.queryByText('Meeting in real life')).toBeNull();
  });
});
