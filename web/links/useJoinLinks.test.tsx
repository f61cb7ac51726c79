import { render, screen, waitFor } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import { installFakeStorage, type FakeStorage } from '../test/testStorage.ts';
import { PENDING_LINK_KEY } from './pendingLink.ts';
import { useJoiningCirclePreview, useJoiningLinkPreview } from './useJoinLinks.ts';
import { createTestRouter, TestRouterProvider } from '../test/testRouter.tsx';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
const STORED = 'Stored_Invitation_Token';
const IN_ADDRESS = 'Address_Invitation_Token';

let storage: FakeStorage;
beforeEach(async () => {
  storage = installFakeStorage();
  await backend.control('POST', '/links', { token: STORED, preview: { target: 'identity', name: 'Stored Sam' } });
  await backend.control('POST', '/links', { token: IN_ADDRESS, preview: { target: 'circle', name: 'Ada', circleName: 'Choir' } });
});

function Probe() {
  const link = useJoiningLinkPreview();
  const circle = useJoiningCirclePreview();
  return (
    <p data-testid="probe">
      {`${link.token ?? '-'}|${link.preview?.name ?? '-'}|${circle.circle?.id ?? '-'}|${circle.preview?.name ?? '-'}`}
    </p>
  );
}

function show(address: string) {
  const router = createTestRouter([{ path: '*', Component: Probe }], { initialEntries: [address] });
  render(<TestRouterProvider router={router} />);
}

const probe = () => screen.getByTestId('probe').textContent;

describe('onboarding previews', () => {
  it('preview the stored invitation when the address carries none', async () => {
    storage.setItem(PENDING_LINK_KEY, STORED);
    show('/onboarding/profile');
    await waitFor(() => expect(probe()).toBe(`${STORED}|Stored Sam|-|-`));
  });

  it('prefer the address token to the stored one', async () => {
    storage.setItem(PENDING_LINK_KEY, STORED);
    show(`/join/${IN_ADDRESS}`);
    await waitFor(() => expect(probe()).toBe(`${IN_ADDRESS}|Ada|-|-`));
  });

  it('keep the token without a preview when the link does not resolve, and preview the joining circle', async () => {
    await backend.control('POST', '/circle-previews', { id: 'c-7', preview: { name: 'Night Owls' } });
    show(`/join/Unknown_Invitation_Token?circle=c-7`);
    await waitFor(() => expect(probe()).toBe('Unknown_Invitation_Token|-|c-7|Night Owls'));
  });
});
