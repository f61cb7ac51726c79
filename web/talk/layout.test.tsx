import { render, screen } from '@testing-library/react';
import { MemoryRouter, Route, Routes } from 'react-router';
import { describe, expect, it, vi } from 'vitest';
import TalkLayout from '../app/talk/_layout.tsx';
import { I18nProvider } from '../i18n/index.ts';
import type { Talk } from './talk.tsx';
import { createFakeTalkSdk } from './sdk/fakeSdk.tsx';

vi.setConfig({ testTimeout: 30_000 });

const talk = vi.hoisted(() => ({ current: null as unknown as Talk }));
vi.mock('./talk.tsx', () => ({ useTalk: () => talk.current }));
const identity = vi.hoisted(() => ({ syncFailure: null as unknown, syncIdentities: (() => Promise.resolve()) as () => Promise<void> }));
vi.mock('../state/identity.tsx', () => ({ useIdentity: () => identity }));

function show(over: Partial<Talk>, path = '/talk/pick', syncFailure: unknown = null) {
  identity.syncFailure = syncFailure;
  identity.syncIdentities = vi.fn(() => Promise.resolve());
  const sdk = createFakeTalkSdk();
  talk.current = { status: 'idle', error: null, chatClient: null, videoClient: null, userId: null, videoSupported: false, sdk: null, eligible: true, settling: false, connect: vi.fn(), retry: vi.fn(), ...over };
  if (over.chatClient === undefined && over.status === 'connected') talk.current = { ...talk.current, sdk, chatClient: sdk.chatClient('k') };
  return render(
    <I18nProvider>
      <MemoryRouter initialEntries={[path]}>
        <Routes>
          <Route path="/talk" element={<TalkLayout />}>
            <Route path="pick" element={<p>picker</p>} />
            <Route path="sessions" element={<p>records</p>} />
            <Route path="session/:id" element={<p>record</p>} />
          </Route>
        </Routes>
      </MemoryRouter>
    </I18nProvider>,
  );
}

describe('talk layout', () => {
  it.each([
    { name: 'no connection possible (placeholder identity, no token)', over: { eligible: false }, text: 'Sign in again to chat, call and see your conversations.', picker: false },
    { name: 'settling (the identity still being read or synced): a spinner, not "sign in again"', over: { eligible: false, settling: true }, text: null, picker: false },
    { name: 'connecting', over: { status: 'connecting' as const }, text: null, picker: false },
    { name: 'failed: the screens go on alone', over: { status: 'failed' as const, error: 'x' }, text: null, picker: true },
    { name: 'connected: inside the chat root with the theme classes', over: { status: 'connected' as const }, text: null, picker: true },
  ])('$name', ({ over, text, picker }) => {
    show(over);
    expect(talk.current.connect).toHaveBeenCalled();
    if (text) screen.getByText(text);
    expect(screen.queryByText('picker') !== null).toBe(picker);
    if (over.status === 'connected') expect(document.querySelector('.messaging.str-chat__theme-dark.op-chat-theme')).not.toBeNull();
    if (over.status === 'connecting' || over.settling) {
      expect(screen.getByRole('progressbar')).toBeTruthy();
      expect(screen.queryByText('Sign in again to chat, call and see your conversations.')).toBeNull();
    }
    // What stands in for the screens is no dead end: connecting can take many seconds.
    if (!picker) expect(screen.getByRole('button', { name: 'Back' })).toBeTruthy();
  });

  it('says why while settling on a placeholder whose identity list failed, and asks for the list again', () => {
    show({ eligible: false, settling: true }, '/talk/sessions', new TypeError('Failed to fetch'));
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.getByRole('alert').textContent).toBe('Something went wrong. Please try again.');
    screen.getByRole('button', { name: 'Try again' }).click();
    expect(identity.syncIdentities).toHaveBeenCalled();
    expect(screen.getByRole('button', { name: 'Back' })).toBeTruthy();
  });

  it.each([
    { path: '/talk/sessions', screen: 'records' },
    { path: '/talk/sessions?kind=Circle&id=c1', screen: 'records' },
    { path: '/talk/session/r-1', screen: 'record' },
  ])('the records ($path) need no chat connection: they show while it is made, and when it failed', ({ path, screen: name }) => {
    for (const status of ['idle', 'connecting', 'failed'] as const) {
      const view = show({ status }, path);
      screen.getByText(name);
      expect(screen.queryByRole('progressbar')).toBeNull();
      expect(talk.current.connect).toHaveBeenCalled();
      view.unmount();
    }
  });
});
