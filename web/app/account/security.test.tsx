import { fireEvent, render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { ApiError } from '../../api/request.ts';
import { I18nProvider } from '../../i18n/index.ts';
import { installFakeStorage } from '../../test/testStorage.ts';
import ChangeEmailScreen from './email.tsx';
import TwoFactorScreen from './two-factor.tsx';
import { createTestRouter, TestRouterProvider } from '../../test/testRouter.tsx';
import { isInactive } from '../../test/inactive.ts';

const calls = vi.hoisted(() => ({
  removal: null as null | { resolve: () => void; reject: (reason: unknown) => void },
  enable: null as null | ((answer: Record<string, unknown>) => void),
  refreshStatus: vi.fn(async () => undefined),
}));

const status = vi.hoisted(() => ({ authenticator: true, sentTo: '+49 151 ***567' as string | undefined, phoneNumber: '+491511234567' as string | undefined }));

vi.mock('../../state/auth.tsx', () => ({ useAuth: () => ({ token: 'held-token' }) }));
vi.mock('../../state/identity.tsx', () => ({
  useIdentity: () => ({
    accountStatus: {
      twoFactorEnabled: true,
      twoFactorAuthenticator: status.authenticator,
      twoFactorPhoneChannel: 'sms',
      phoneNumber: status.phoneNumber,
      phoneNumberConfirmed: true,
    },
    refreshStatus: calls.refreshStatus,
  }),
}));
vi.mock('../../api/account.ts', async (original) => ({
  ...(await original<typeof import('../../api/account.ts')>()),
  sendTwoFactorCode: async () => ({ sentTo: status.sentTo ?? null }),
  disableTwoFactor: () =>
    new Promise<void>((resolve, reject) => {
      calls.removal = { resolve, reject };
    }),
}));

vi.mock('../../api/players.ts', async (original) => ({
  ...(await original<typeof import('../../api/players.ts')>()),
  setUpTwoFactor: async () => ({ sharedKey: 'JBSW Y3DP EHPK 3PXP', authenticatorUri: 'otpauth://totp/Orvantance:dana?secret=JBSWY3DPEHPK3PXP' }),
  enableTwoFactor: () =>
    new Promise<Record<string, unknown>>((resolve) => {
      calls.enable = resolve;
    }),
}));

beforeEach(() => {
  status.authenticator = true;
  status.sentTo = '+49 151 ***567';
  status.phoneNumber = '+491511234567';
  installFakeStorage();
  calls.removal = null;
  calls.enable = null;
  calls.refreshStatus.mockClear();
});

function renderScreen(at = '/account/two-factor') {
  const router = createTestRouter(
    [
      { path: '/account/two-factor', Component: TwoFactorScreen },
      { path: '/account/email', Component: ChangeEmailScreen },
    ],
    { initialEntries: [at] },
  );
  render(
    <I18nProvider>
      <TestRouterProvider router={router} />
    </I18nProvider>,
  );
}

describe('second factors', () => {
  it('keeps a removal on screen until its answer is in, so its failure shows under it and not under another', async () => {
    renderScreen();
    const [appOff] = await screen.findAllByRole('button', { name: 'Turn off' });
    fireEvent.click(appOff!);
    await screen.findByRole('heading', { name: 'Turn off the authenticator app' });
    fireEvent.change(screen.getByLabelText('Current password'), { target: { value: 'first password' } });
    fireEvent.change(screen.getByLabelText('Code from your phone'), { target: { value: '123456' } });
    fireEvent.click(screen.getByRole('button', { name: 'Turn off' }));
    await waitFor(() => expect(calls.removal).not.toBeNull());

    // Leaving while the removal runs, and starting the other one, must not be possible.
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(screen.getByRole('heading', { name: 'Turn off the authenticator app' })).toBeTruthy();

    calls.removal!.reject(new ApiError('client', 'refused', { status: 400, serverMessage: 'That code is not right.' }));
    await screen.findByText(/That code is not right\./);
    expect(screen.getByRole('heading', { name: 'Turn off the authenticator app' })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await screen.findByRole('heading', { name: 'Two-factor authentication' });
  });

  it('keeps the authenticator set-up until its codes are in, and reads the status afresh when left', async () => {
    status.authenticator = false;
    renderScreen();
    fireEvent.click(await screen.findByRole('button', { name: 'Turn on' }));
    fireEvent.change(await screen.findByLabelText('Code from your app'), { target: { value: '123456' } });
    fireEvent.click(screen.getByRole('button', { name: 'Verify and turn on' }));
    await waitFor(() => expect(calls.enable).not.toBeNull());

    // Leaving now would drop the recovery codes, which are shown once only.
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    expect(screen.getByRole('heading', { name: 'Authenticator app' })).toBeTruthy();
    calls.enable!({ recoveryCodes: ['aaaa-1111', 'bbbb-2222'] });
    await screen.findByText('aaaa-1111');

    // The factor is on now, whichever way the member leaves.
    await waitFor(() => expect(isInactive(screen.getByRole('button', { name: 'Back' }))).toBe(false));
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await screen.findByRole('heading', { name: 'Two-factor authentication' });
    expect(calls.refreshStatus).toHaveBeenCalled();
  });
});

describe('a phone code whose answer names no number', () => {
  it.each([
    ['the number where it went', '+49 151 ***567', '+491511234567', 'We sent a code to +49 151 ***567.'],
    ['the account number', undefined, '+491511234567', 'We sent a code to +491511234567.'],
    ['no number at all', undefined, undefined, 'We sent a code to your phone.'],
  ])('counts as sent on the e-mail screen, saying %s', async (_case, sentTo, phoneNumber, caption) => {
    status.sentTo = sentTo;
    status.phoneNumber = phoneNumber;
    renderScreen('/account/email');
    expect(await screen.findByLabelText('Code from your authenticator')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: '… by SMS' }));
    await screen.findByText(caption);
    // The code to type is the phone's now.
    expect(screen.getByLabelText('Code from your phone')).toBeTruthy();
  });
});
