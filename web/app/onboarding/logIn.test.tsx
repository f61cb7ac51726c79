import { act, fireEvent, render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { I18nProvider } from '../../i18n/index.ts';
import { AuthProvider } from '../../state/auth.tsx';
import { LogInDraftProvider, useLogInDraft } from '../../state/logInDraft.tsx';
import OnboardingLayout from './_layout.tsx';
import LogInEmailScreen from './log-in.tsx';
import LogInPasswordScreen from './log-in-password.tsx';
import { createTestRouter, TestRouterProvider } from '../../test/testRouter.tsx';
import { isInactive } from '../../test/inactive.ts';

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
