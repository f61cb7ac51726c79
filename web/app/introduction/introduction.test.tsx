import { act, configure, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n/index.ts';
import { useTestBackend } from '../../test/testBackend.ts';
import { signIn } from '../../test/testSocialSession.ts';
import { createTestRouter, TestRouterProvider } from '../../test/testRouter.tsx';
import IntroductionScreen from './[id].tsx';

configure({ asyncUtilTimeout: 5_000 });

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
vi.mock('../../state/socialSession.ts', () => import('../../test/testSocialSession.ts'));

const backend = useTestBackend(target);

function pending(id: string, nickname: string) {
  return {
    id,
    status: 'Pending',
    acceptedByMe: false,
    channel: 'Chat',
    priorEncounters: 0,
    expiresUtc: '2031-01-02T12:00:00Z',
    others: [{ playerId: `p-${nickname}`, accepted: false, identity: { id: `i-${nickname}`, nickname, imageUrl: null } }],
  };
}

describe('introduction screen', () => {
  it('shows no failure of the last introduction on the next, and leaves its answer free', async () => {
    signIn(await backend.createPlayer({ nickname: 'Ann' }));
    await backend.canned({ method: 'GET', path: '/api/mobile/introductions/first', body: pending('first', 'Bo') });
    await backend.canned({ method: 'GET', path: '/api/mobile/introductions/second', body: pending('second', 'Cy') });
    await backend.canned({ method: 'POST', path: '/api/mobile/introductions/first/accept', status: 500, delay: 400, body: { error: 'Answers are resting' }, times: 1 });
    const router = createTestRouter([{ path: '/introduction/:id', Component: IntroductionScreen }], { initialEntries: ['/introduction/first'] });
    render(
      <I18nProvider>
        <TestRouterProvider router={router} />
      </I18nProvider>,
    );
    await screen.findByText('Meet Bo');
    fireEvent.click(screen.getByRole('button', { name: "I'm in" }));
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    await act(() => router.navigate('/introduction/second'));
    await screen.findByText('Meet Cy');
    await waitFor(() => expect(screen.getByRole('button', { name: "I'm in" })).toHaveProperty('disabled', false));
    await act(() => new Promise((resolve) => setTimeout(resolve, 600)));
    expect(screen.queryByText('Answers are resting')).toBeNull();
  });
});
