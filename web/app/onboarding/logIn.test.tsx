import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../../i18n/index.ts';
import { AuthProvider } from '../../state/auth.tsx';
import { LogInDraftProvider, useLogInDraft } from '../../state/logInDraft.tsx';
import OnboardingLayout from './_layout.tsx';
import LogInEmailScreen from './log-in.tsx';
import LogInPasswordScreen from './log-in-password.tsx';
import { createTestRouter, TestRouterProvider } from '../../test/testRouter.tsx';
import { isInactive } from '../../test/inactive.ts';
import { useTestBackend } from '../../test/testBackend.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);

function renderOnboarding(path: string) {
  const router = createTestRouter(
    [
      {
        path: '/onboarding',
        Component: OnboardingLayout,
        children: [
          { path: 'log-in', Component: LogInEmailScreen },
          { path: 'log-in-password', Component: LogInPasswordScreen },
        ],
      },
      { path: '/recovery', Component: () => <p>recovery</p> },
    ],
    { initialEntries: [path] },
  );
  render(
    <I18nProvider>
      <AuthProvider>
        <TestRouterProvider router={router} />
      </AuthProvider>
    </I18nProvider>,
  );
  return router;
}

const emailField = () => screen.getByLabelText('Email') as HTMLInputElement;
const continueButton = () => screen.getByRole('button', { name: 'Continue' });

describe('log-in draft', () => {
  it('names its provider when used outside it', () => {
    const Orphan = () => <p>{useLogInDraft().identifier}</p>;
    expect(() => render(<Orphan />)).toThrow('useLogInDraft must be used inside <LogInDraftProvider>');
    const Inside = () => <p>[{useLogInDraft().identifier}]</p>;
    render(
      <LogInDraftProvider>
        <Inside />
      </LogInDraftProvider>,
    );
    expect(screen.getByText('[]')).toBeTruthy();
  });

  it('keeps a non-address on the first screen, and carries a trimmed address to the password step and back', async () => {
    const router = renderOnboarding('/onboarding/log-in');
    expect(isInactive(continueButton())).toBe(true);
    fireEvent.change(emailField(), { target: { value: '   ' } });
    expect(isInactive(continueButton())).toBe(true);

    fireEvent.change(emailField(), { target: { value: 'ana@localhost' } });
    fireEvent.click(continueButton());
    expect(screen.getByText('Use the email address you signed up with.')).toBeTruthy();
    expect(router.state.location.pathname).toBe('/onboarding/log-in');
    // Typing clears the complaint.
    fireEvent.change(emailField(), { target: { value: '  ana@example.org ' } });
    expect(screen.queryByText('Use the email address you signed up with.')).toBeNull();

    fireEvent.submit(emailField().form as HTMLFormElement);
    expect(router.state.location.pathname).toBe('/onboarding/log-in-password');
    expect(await screen.findByText('ana@example.org')).toBeTruthy();

    await act(() => router.navigate(-1));
    expect(emailField().value).toBe('ana@example.org');
  });

  it('sends a direct visit of the password step to the first step', async () => {
    const router = renderOnboarding('/onboarding/log-in-password');
    expect(await screen.findByLabelText('Email')).toBeTruthy();
    expect(router.state.location.pathname).toBe('/onboarding/log-in');
  });
});

describe('the password step', () => {
  const EMAIL = 'ada@example.test';

  it('sends one log-in at a time: a code entered while a code is on its way to the phone is not sent beside it', async () => {
    await backend.control('POST', '/accounts', {
      email: EMAIL,
      password: 'pw-secret',
      nickname: 'Ada',
      twoFactorMethods: ['authenticator', 'sms'],
      phone: '+441234567',
      twoFactorCode: '424242',
    });
    renderOnboarding('/onboarding/log-in');
    fireEvent.change(emailField(), { target: { value: EMAIL } });
    fireEvent.submit(emailField().form as HTMLFormElement);
    const password = (await screen.findByLabelText('Password')) as HTMLInputElement;
    fireEvent.change(password, { target: { value: 'pw-secret' } });
    fireEvent.submit(password.form as HTMLFormElement);
    const code = (await screen.findByLabelText('Authenticator code')) as HTMLInputElement;

    // The code to the phone is slow to be sent; meanwhile the member types one and presses Return.
    const sent = { requiresTwoFactor: true, twoFactorMethod: 'sms', twoFactorMethods: ['authenticator', 'sms'], twoFactorSentTo: '••• 67' };
    await backend.canned({ method: 'POST', path: '/api/mobile/login', status: 200, body: sent, delay: 300, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: '… by SMS' }));
    fireEvent.change(code, { target: { value: '424242' } });
    fireEvent.submit(code.form as HTMLFormElement);

    expect(await screen.findByLabelText('Code from your phone')).toBeTruthy();
    await new Promise((resolve) => setTimeout(resolve, 100));
    const logIns = (await backend.requests()).filter((call) => call.path === '/api/mobile/login');
    expect(logIns.map((call) => (call.body as Record<string, unknown>).twoFactorChannel ?? (call.body as Record<string, unknown>).twoFactorCode ?? null)).toEqual([null, 'sms']);
    await waitFor(() => expect((screen.getByLabelText('Code from your phone') as HTMLInputElement).value).toBe(''));
  });
});

