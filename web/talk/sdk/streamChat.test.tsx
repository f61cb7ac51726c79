import { render, screen } from '@testing-library/react';
import { StreamChat } from 'stream-chat';
import { describe, expect, it } from 'vitest';
import { createStreamSdk } from './streamSdk.tsx';

const RLO = '\u202E';
const PDF = '\u202C';

/** The real chat widgets over a channel whose messages are already there: nothing is fetched. */
function showChannel(messages: Array<{ id: string; text: string; user: { id: string; name: string } }>) {
  const key = `chat-widgets-${Math.random().toString(36).slice(2)}`;
  const sdk = createStreamSdk({ chatBaseURL: 'http://127.0.0.1:9' });
  const client = sdk.chatClient(key);
  const raw = StreamChat.getInstance(key);
  Object.assign(raw, { userID: 'me', user: { id: 'me', name: 'Me' } });
  const channel = client.channel('messaging', 'c1');
  const state = raw.channel('messaging', 'c1');
  Object.assign(state, { initialized: true });
  const at = new Date().toISOString();
  state.state.addMessagesSorted(messages.map((m) => ({ ...m, type: 'regular', created_at: at, updated_at: at })) as never);
  const { ChatRoot, ChannelView } = sdk.widgets;
  return render(
    <ChatRoot client={client} theme="messaging">
      <ChannelView channel={channel} renderMessage={(_message, Default) => <Default />} />
    </ChatRoot>,
  );
}

describe('members\' texts in the real chat widgets', () => {
  it('draws names and messages without direction overrides, and a long name clamped', async () => {
    const long = `Bo${'o'.repeat(300)}`;
    showChannel([
      { id: 'm1', text: `Ann${RLO}gnp.exe${PDF} sent a file`, user: { id: 'u2', name: `Bo${RLO}gnp.exe` } },
      { id: 'm2', text: `${RLO}reversed for good`, user: { id: 'u3', name: long } },
    ]);
    await screen.findByText('Anngnp.exe sent a file');
    await screen.findByText('reversed for good');
    const list = document.querySelector('.str-chat__message-list') as HTMLElement;
    expect(list.textContent).not.toMatch(/[\u202A-\u202E]/);
    expect(document.querySelector('[title^="Bo"]')?.getAttribute('title')).toBe('Bognp.exe');
    const titles = [...document.querySelectorAll('[title]')].map((e) => e.getAttribute('title') ?? '');
    expect(titles.filter((title) => title.startsWith('Booo')).every((title) => title.length <= 120 && title.endsWith('\u2026'))).toBe(true);
    expect(titles.some((title) => title.startsWith('Booo'))).toBe(true);
  });
});
