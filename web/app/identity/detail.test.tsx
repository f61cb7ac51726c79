import { fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi, type MockInstance } from 'vitest';
import { CirclesProvider } from '../../circles/circles.tsx';
import { useTestBackend, type TestPlayer } from '../../test/testBackend.ts';
import { storeSession } from '../../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../../test/testStorage.ts';
import IdentityDetailScreen from './[id].tsx';
import { renderRoutes } from '../../test/renderRoutes.tsx';
import { isInactive } from '../../test/inactive.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
// Each case makes several round trips to the backend; a busy machine stretches them.
vi.setConfig({ testTimeout: 20_000 });

let storage: FakeStorage;
let consoleErrors: MockInstance<typeof console.error>;
beforeEach(() => {
  storage = installFakeStorage();
  consoleErrors = vi.spyOn(console, 'error');
});
afterEach(() => {
  // Two rows or cards under one key can swap their state or drop one of them.
  const keyWarnings = consoleErrors.mock.calls.map((call) => String(call[0])).filter((text) => text.includes('same key'));
  consoleErrors.mockRestore();
  vi.unstubAllGlobals();
  expect(keyWarnings).toEqual([]);
});

function renderAt(path: string) {
  return renderRoutes(
    [
      { path: '/identity/:id', Component: IdentityDetailScreen },
      { path: '/identity', Component: () => <p>identity tab</p> },
    ],
    path,
    [CirclesProvider],
  );
}

const button = (name: string) => screen.getByRole('button', { name });
const found = (text: string | RegExp) => screen.findByText(text, {}, { timeout: 8000 });

interface Owned {
  ada: TestPlayer;
  ids: string[];
}

/** Ada, signed in on this device, with the identities named (the first is her default). */
async function ada(identities: Array<{ nickname: string; isDefault?: boolean; isVerified?: boolean; imageUrl?: string }>): Promise<Owned> {
  const player = await backend.createPlayer({ nickname: 'Ada' });
  const list = (await backend.control('PUT', `/players/${player.playerId}/identities`, identities)) as Array<{ id: string }>;
  storeSession(storage, { playerId: player.playerId, token: player.token, nickname: 'Ada' });
  return { ada: player, ids: list.map((entry) => entry.id) };
}

async function call(member: TestPlayer, method: string, path: string, body?: unknown): Promise<void> {
  const answer = await fetch(`${target.origin}${path}`, {
    method,
    headers: { Authorization: `Bearer ${member.token}`, 'Content-Type': 'application/json' },
    body: body === undefined ? undefined : JSON.stringify(body),
  });
  expect(answer.ok).toBe(true);
}

describe('identity detail', () => {
  it('says an identity the list came without is none of the member\'s, and leads back to the tab', async () => {
    await ada([{ nickname: 'Ada', isDefault: true }]);
    const router = renderAt('/identity/nobody-has-this');
    await screen.findByRole('heading', { name: 'Not one of your identities' }, { timeout: 8000 });
    const back = screen.getByRole('button', { name: 'Back' });
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(screen.queryByLabelText('Name')).toBeNull();
    fireEvent.click(back);
    await waitFor(() => expect(router.state.location.pathname).toBe('/identity'));
  });

  it('lists a trusted member with the count of periods, ends the employment, rehires and takes the identity back', async () => {
    const { ada: owner, ids } = await ada([{ nickname: 'Ada Works', isDefault: true }]);
    const bob = await backend.createPlayer({ nickname: 'Bob' });
    const access = `/api/mobile/identities/${ids[0]}/access`;
    await call(owner, 'POST', access, { playerId: bob.playerId, kind: 'Employment' });
    await call(owner, 'DELETE', `${access}/${bob.playerId}`);
    await call(owner, 'POST', access, { playerId: bob.playerId, kind: 'Employment' });
    renderAt(`/identity/${ids[0]}`);

    await found('Employee · Can use this identity · 2 periods');
    fireEvent.click(button('No longer works here'));
    await found(/^Employee · No longer here since .+ · 2 periods$/);
    fireEvent.click(await screen.findByRole('button', { name: 'Rehire' }));
    await found('Employee · Can use this identity · 2 periods');
    fireEvent.click(button('Take back'));
    await found('Nobody else uses this identity.');
    // The default identity is never deleted from here.
    expect(screen.queryByRole('button', { name: 'Delete this identity' })).toBeNull();
  });

  it('lists each access period of a member on a row of its own', async () => {
    const { ids } = await ada([{ nickname: 'Ada Works', isDefault: true }]);
    const bob = { id: 'bob-1', nickname: 'Bob' };
    await backend.canned({
      method: 'GET',
      path: `/api/mobile/identities/${ids[0]}/access`,
      body: [
        { playerId: 'bob', kind: 'Employment', active: false, grantedUtc: '2024-01-02T09:00:00Z', inactiveUtc: '2024-06-01T09:00:00Z', member: bob },
        { playerId: 'bob', kind: 'Shared', active: true, grantedUtc: '2024-07-01T09:00:00Z', inactiveUtc: null, member: bob },
        // Times that do not read as dates are left out, never shown as "Invalid Date" or as a sentence that stops short.
        { playerId: 'cy', kind: 'Shared', active: false, grantedUtc: 'soon', inactiveUtc: '2024-13-45T99:00:00', member: { id: 'cy-1', nickname: 'Cy' } },
      ],
    });
    renderAt(`/identity/${ids[0]}`);

    await found(/^Employee · No longer here since /);
    await found('Representative · Can use this identity');
    await found('Representative · No longer here');
    expect(screen.queryByText(/Invalid Date/)).toBeNull();
    expect(within(screen.getByTestId('trusted-members')).getAllByText('Bob')).toHaveLength(2);
  });

  it('adds a member of a company circle, leaving out the owner and whoever already has access', async () => {
    const { ada: owner, ids } = await ada([{ nickname: 'Ada Works', isDefault: true }]);
    const [bob, cy] = [await backend.createPlayer({ nickname: 'Bob' }), await backend.createPlayer({ nickname: 'Cy' })];
    await call(owner, 'POST', `/api/mobile/identities/${ids[0]}/access`, { playerId: cy.playerId, kind: 'Shared' });
    await backend.control('POST', '/circles', {
      name: 'Works Ltd',
      type: 'Company',
      members: [
        { playerId: owner.playerId, identity: { id: ids[0], nickname: 'Ada Works' }, role: 'Owner' },
        { playerId: bob.playerId, identity: { id: 'bob-1', nickname: 'Bob' } },
        { playerId: cy.playerId, identity: { id: 'cy-1', nickname: 'Cy' } },
      ],
    });
    renderAt(`/identity/${ids[0]}`);

    await found('Representative · Can use this identity');
    fireEvent.click(await screen.findByRole('button', { name: 'Works Ltd' }, { timeout: 8000 }));
    const add = await screen.findByRole('button', { name: 'Add as employee' }, { timeout: 8000 });
    // Only Bob: Ada owns the identity and Cy already uses it.
    expect(screen.getAllByRole('button', { name: 'Add as employee' })).toHaveLength(1);
    fireEvent.click(add);
    await found('Employee · Can use this identity');
    await found('Nobody matches that.');
  });

  it('isolates and clamps the names of trusted members and of the members it offers', async () => {
    const { ada: owner, ids } = await ada([{ nickname: 'Ada Works', isDefault: true }]);
    const long = `\u202Eسارة${'ا'.repeat(300)}`;
    await backend.canned({
      method: 'GET',
      path: `/api/mobile/identities/${ids[0]}/access`,
      body: [{ playerId: 'sara', kind: 'Shared', active: true, grantedUtc: '2024-07-01T09:00:00Z', inactiveUtc: null, member: { id: 'sara-1', nickname: long } }],
    });
    const bob = await backend.createPlayer({ nickname: 'Bob' });
    await backend.control('POST', '/circles', {
      name: 'Works Ltd',
      type: 'Company',
      members: [
        { playerId: owner.playerId, identity: { id: ids[0], nickname: 'Ada Works' }, role: 'Owner' },
        { playerId: bob.playerId, identity: { id: 'bob-1', nickname: `\u202E${'b'.repeat(300)}` } },
      ],
    });
    renderAt(`/identity/${ids[0]}`);

    await found('Representative · Can use this identity');
    fireEvent.click(await screen.findByRole('button', { name: 'Works Ltd' }, { timeout: 8000 }));
    await screen.findByRole('button', { name: 'Add as employee' }, { timeout: 8000 });
    // Each name in an isolate of its own, cut to a name's length, no override of it left.
    const isolated = Array.from(screen.getByTestId('trusted-members').querySelectorAll('bdi')).map((node) => node.textContent ?? '');
    const names = isolated.filter((name) => name.startsWith('سارة') || name.startsWith('bbb'));
    expect(names.map((name) => [name.slice(0, 4), Array.from(name).length <= 120, name.endsWith('…'), name.includes('\u202E')])).toEqual([
      ['سارة', true, true, false],
      ['bbbb', true, true, false],
    ]);
  });

  it('shows a failed load of the members of a circle without a spinner, and loads them when the circle is picked again', async () => {
    const { ada: owner, ids } = await ada([{ nickname: 'Ada Works', isDefault: true }]);
    const bob = await backend.createPlayer({ nickname: 'Bob' });
    const { id: circleId } = (await backend.control('POST', '/circles', {
      name: 'Works Ltd',
      type: 'Company',
      members: [
        { playerId: owner.playerId, identity: { id: ids[0], nickname: 'Ada Works' }, role: 'Owner' },
        { playerId: bob.playerId, identity: { id: 'bob-1', nickname: 'Bob' } },
      ],
    })) as { id: string };
    await backend.canned({ method: 'GET', path: `/api/mobile/circles/${circleId}/members`, status: 503, body: { error: 'Members are resting.' }, times: 1 });
    renderAt(`/identity/${ids[0]}`);

    const chip = await screen.findByRole('button', { name: 'Works Ltd' }, { timeout: 8000 });
    await found('Nobody else uses this identity.');
    fireEvent.click(chip);
    await found(/Members are resting\./);
    const card = screen.getByTestId('trusted-members');
    expect(within(card).queryByRole('progressbar')).toBeNull();
    expect(within(card).queryByText('Nobody matches that.')).toBeNull();

    // Unpicked and picked again, the circle asks afresh.
    fireEvent.click(chip);
    fireEvent.click(chip);
    await screen.findByRole('button', { name: 'Add as employee' }, { timeout: 8000 });
    expect(screen.queryByText(/Members are resting\./)).toBeNull();
  });

  it('offers a shared identity nothing to change', async () => {
    const { ada: me } = await ada([{ nickname: 'Ada', isDefault: true }]);
    const owner = await backend.createPlayer({ nickname: 'Olga' });
    const [shop] = (await backend.control('PUT', `/players/${owner.playerId}/identities`, [{ nickname: 'Olga Shop', isDefault: true }])) as Array<{ id: string }>;
    await call(owner, 'POST', `/api/mobile/identities/${shop?.id}/access`, { playerId: me.playerId, kind: 'Shared' });
    renderAt(`/identity/${shop?.id}`);

    await found('Shared with you by its owner. Only they can change it.');
    expect(isInactive(button('Change profile picture'))).toBe(true);
    for (const gone of ['Save name', 'Delete this identity']) expect(screen.queryByRole('button', { name: gone })).toBeNull();
    expect(screen.queryByText('Trusted members')).toBeNull();
  });

  it('keeps the name of a verified identity and its picture', async () => {
    const { ids } = await ada([
      { nickname: 'Ada', isDefault: true },
      { nickname: 'Ada Real', isVerified: true, imageUrl: 'https://pictures.example/ada.png' },
    ]);
    renderAt(`/identity/${ids[1]}`);

    await found('Verified');
    expect(screen.getByLabelText('Name')).toHaveProperty('readOnly', true);
    expect(screen.queryByRole('button', { name: 'Remove picture' })).toBeNull();
    expect(screen.queryByRole('button', { name: 'Delete this identity' })).toBeNull();
  });

  it('renames an identity, and deletes it after the question, going back', async () => {
    const { ada: owner, ids } = await ada([{ nickname: 'Ada', isDefault: true }, { nickname: 'Ada Side' }]);
    const router = renderAt(`/identity/${ids[1]}`);

    const name = await screen.findByLabelText('Name', {}, { timeout: 8000 });
    const save = button('Save name');
    fireEvent.change(name, { target: { value: ' A ' } });
    expect(isInactive(save)).toBe(true);
    fireEvent.change(name, { target: { value: '  Ada Evenings ' } });
    fireEvent.click(save);
    await found('Saved.');
    await screen.findByRole('heading', { name: 'Ada Evenings' }, { timeout: 8000 });

    fireEvent.click(button('Delete this identity'));
    const dialog = await screen.findByRole('dialog');
    within(dialog).getByText('Delete Ada Evenings?');
    fireEvent.click(within(dialog).getByRole('button', { name: 'Delete' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/identity'));
    const left = (await (await fetch(`${target.origin}/api/mobile/identities`, { headers: { Authorization: `Bearer ${owner.token}` } })).json()) as Array<{ nickname: string }>;
    expect(left.map((entry) => entry.nickname)).toEqual(['Ada']);
  });
});
