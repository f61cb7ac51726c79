import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, onTestFinished, vi } from 'vitest';
import { BarcodesProvider } from '../../codes/barcodes.tsx';
import { CirclesProvider } from '../../circles/circles.tsx';
import { ConnectionsProvider } from '../../connections/connections.tsx';
import { PushProvider } from '../../state/push.tsx';
import { useTestBackend, type TestPlayer } from '../../test/testBackend.ts';
import { storeSession } from '../../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../../test/testStorage.ts';
import { verifyBarcode } from '../../codes/verify.ts';
import ScanScreen from './scan.tsx';
import ShowCodeScreen from './show.tsx';
import { renderRoutes } from '../../test/renderRoutes.tsx';
import { isInactive } from '../../test/inactive.ts';
import { avatarColour } from '../../ui/avatar.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

// The camera cannot run here; the stand-in lets a test "hold up" a code.
const camera = vi.hoisted(() => ({ onCode: null as ((text: string) => void) | null }));
vi.mock('../../codes/CameraScanner.tsx', () => ({
  CameraScanner: ({ onCode }: { onCode: (text: string) => void }) => {
    camera.onCode = onCode;
    return <p>camera view</p>;
  },
}));

// The real checker, which a test can make fail once (as when its code cannot be loaded).
vi.mock('../../codes/verify.ts', async (importOriginal) => {
  const real = await importOriginal<typeof import('../../codes/verify.ts')>();
  return { ...real, verifyBarcode: vi.fn(real.verifyBarcode) };
});

const backend = useTestBackend(target);

let storage: FakeStorage;
beforeEach(() => {
  storage = installFakeStorage();
  camera.onCode = null;
});
afterEach(() => {
  vi.unstubAllGlobals();
});

function renderAt(path: string) {
  return renderRoutes(
    [
      { path: '/barcode/scan', Component: ScanScreen },
      { path: '/barcode/show', Component: ShowCodeScreen },
    ],
    path,
    [ConnectionsProvider, CirclesProvider, PushProvider, BarcodesProvider],
  );
}

const button = (name: string) => screen.getByRole('button', { name });
const rgb = (hex: string) => {
  const n = parseInt(hex.slice(1), 16);
  return `rgb(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255})`;
};
const found = (text: string) => screen.findByText(text, {}, { timeout: 3000 });

function players<N extends string[]>(...nicknames: N): Promise<{ [K in keyof N]: TestPlayer }> {
  return Promise.all(nicknames.map((nickname) => backend.createPlayer({ nickname }))) as Promise<{ [K in keyof N]: TestPlayer }>;
}

async function signIn(member: TestPlayer, identities: Array<{ id: string; nickname: string; isDefault?: boolean }>) {
  await backend.control('PUT', `/players/${member.playerId}/identities`, identities);
  storeSession(storage, { playerId: member.playerId, token: member.token, nickname: member.nickname });
}

async function codeOf(issuer: TestPlayer, fields: Record<string, unknown> = {}): Promise<string> {
  return ((await backend.control('POST', '/barcodes', { playerId: issuer.playerId, ...fields })) as { payload: string }).payload;
}

async function hold(text: string) {
  await waitFor(() => expect(camera.onCode).not.toBeNull());
  act(() => camera.onCode?.(text));
}

function payloadOf(wire: string): Record<string, unknown> {
  return JSON.parse(Buffer.from(wire.split('.')[1] ?? '', 'base64url').toString()) as Record<string, unknown>;
}

describe('the scan screen', () => {
  it('previews a verified code, ignores codes held up meanwhile, and connects once it is accepted', async () => {
    const [mira, guest, other] = await players('Mira', 'Guest', 'Other');
    await signIn(guest, [
      { id: 'guest-home', nickname: 'Guest', isDefault: true },
      { id: 'guest-work', nickname: 'Guest at work' },
    ]);
    const wire = await codeOf(mira, { name: 'Mira' });
    renderAt('/barcode/scan');
    expect(await found('Scan a code')).toBeTruthy();

    await hold(`  ${wire}\n`);
    expect(await found('Signed by Orvantance Pellit. Safe to trust.')).toBeTruthy();
    expect(screen.getByText(/^Wants to connect · valid until /)).toBeTruthy();
    expect(screen.queryByText('camera view')).toBeNull();
    // Another code seen while the preview is up changes nothing.
    const otherCode = await codeOf(other);
    act(() => camera.onCode?.(otherCode));
    await new Promise((resolve) => setTimeout(resolve, 100));
    expect(screen.getByText('Mira')).toBeTruthy();
    expect(screen.queryByText('camera view')).toBeNull();

    fireEvent.click(await screen.findByRole('button', { name: /Guest at work/ }, { timeout: 3000 }));
    fireEvent.click(button('Connect'));
    expect(await found('Got it. Mira will be confirmed as soon as you are online.')).toBeTruthy();
    const row = (await screen.findAllByTestId('scan-entry'))[0] as HTMLElement;
    await within(row).findByText('Connected', {}, { timeout: 3000 });
    expect(within(row).getByRole('button', { name: 'Clear' })).toBeTruthy();

    const redeemed = (await backend.requests()).find((c) => c.path === '/api/mobile/connections/redeem-offline');
    expect(redeemed?.body).toMatchObject({ items: [{ payload: wire, identityId: 'guest-work' }] });
    fireEvent.click(button('Scan another'));
    expect(await found('camera view')).toBeTruthy();
  });

  it('draws the inviter of a scanned code in one colour on the preview and in the list of scans', async () => {
    const [mira, guest] = await players('Mira', 'Guest');
    await signIn(guest, [{ id: 'guest-home', nickname: 'Guest', isDefault: true }]);
    // A code whose own id has another colour than the identity's, so a row seeded by it would show.
    let wire = '';
    for (let i = 0; i < 10 && wire === ''; i += 1) {
      const issued = await codeOf(mira, { name: 'Mira', identityId: 'mira-1' });
      if (avatarColour(String(payloadOf(issued).j)) !== avatarColour('mira-1')) wire = issued;
    }
    renderAt('/barcode/scan');
    await hold(wire);
    expect(await found('Signed by Orvantance Pellit. Safe to trust.')).toBeTruthy();
    const colour = rgb(avatarColour('mira-1'));
    expect(screen.getByRole('img', { name: 'Mira' }).style.backgroundColor).toBe(colour);
    await waitFor(() => expect(isInactive(button('Connect'))).toBe(false));
    fireEvent.click(button('Connect'));
    const row = (await screen.findAllByTestId('scan-entry'))[0] as HTMLElement;
    expect(within(row).getByRole('img', { name: 'Mira' }).style.backgroundColor).toBe(colour);
  });

  it('names the problem of a code that does not verify and lets the member scan another', async () => {
    const [mira, guest] = await players('Mira', 'Guest');
    await signIn(guest, [{ id: 'guest-home', nickname: 'Guest', isDefault: true }]);
    const expired = await codeOf(mira, { expiresInSeconds: -1 });
    renderAt('/barcode/scan');

    await hold(expired);
    expect(await found('That code has expired. Ask for a fresh one.')).toBeTruthy();
    fireEvent.click(button('Scan another'));
    await hold('https://example.com/not-a-code');
    expect(await found('That is not an Orvantance Pellit code.')).toBeTruthy();
  });

  it('keeps scanning when a check cannot run, and checks the next sighting of the code', async () => {
    const [mira, guest] = await players('Mira', 'Guest');
    await signIn(guest, [{ id: 'guest-home', nickname: 'Guest', isDefault: true }]);
    const wire = await codeOf(mira, { name: 'Mira' });
    renderAt('/barcode/scan');
    vi.mocked(verifyBarcode).mockClear().mockRejectedValueOnce(new Error('Importing a module script failed.'));
    await hold(wire);
    await waitFor(() => expect(vi.mocked(verifyBarcode)).toHaveBeenCalledTimes(1));
    expect(screen.getByText('camera view')).toBeTruthy();
    await hold(wire);
    expect(await found('Signed by Orvantance Pellit. Safe to trust.')).toBeTruthy();
  });

  it('shows a waiting scan without "Clear", and a refused one dimmed with its text and "Clear"', async () => {
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ id: 'guest-home', nickname: 'Guest', isDefault: true }]);
    const own = await codeOf(guest, { identityId: 'guest-home', name: 'Guest' });
    await backend.canned({ method: 'POST', path: '/api/mobile/connections/redeem-offline', status: 503, times: 1, body: {} });
    renderAt('/barcode/scan');

    await hold(own);
    await waitFor(() => expect(isInactive(button('Connect'))).toBe(false));
    fireEvent.click(button('Connect'));
    const row = (await screen.findAllByTestId('scan-entry'))[0] as HTMLElement;
    await waitFor(async () => expect((await backend.requests()).some((c) => c.path === '/api/mobile/connections/redeem-offline')).toBe(true));
    expect(within(row).getByText('Waiting to sync')).toBeTruthy();
    expect(within(row).queryByRole('button', { name: 'Clear' })).toBeNull();

    // Back online, it goes again; this time the backend answers for it.
    act(() => {
      window.dispatchEvent(new Event('online'));
    });
    await within(row).findByText('That was your own code.', {}, { timeout: 3000 });
    expect(row.style.opacity).toBe('0.8');
    fireEvent.click(within(row).getByRole('button', { name: 'Clear' }));
    await waitFor(() => expect(screen.queryAllByTestId('scan-entry')).toHaveLength(0));
  });
});

describe('the show screen', () => {
  const issueCallsNow = async () => (await backend.requests()).filter((c) => c.path === '/api/mobile/barcodes');
  const issueCalls = async () => (await backend.requests()).filter((c) => c.method === 'POST' && c.path === '/api/mobile/barcodes');

  it('shows a code of the chosen identity, drops one that answers for an earlier choice, and keeps the last code through a failure', async () => {
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [
      { id: 'guest-home', nickname: 'Guest', isDefault: true },
      { id: 'guest-work', nickname: 'Guest at work' },
    ]);
    await backend.control('POST', '/circles', { id: 'rowers', name: 'Rowers', type: 'Community', members: [{ playerId: guest.playerId, role: 'Owner' }] });
    // The first code is slow and would read "valid until Jan 2, 2031". Slow enough that a loaded
    // machine still finds the identity chip locked while it is issued.
    await backend.canned({
      method: 'POST',
      path: '/api/mobile/barcodes',
      delay: 1500,
      times: 1,
      body: { id: 'slow', payload: 'OP1.slow.code', expiresUtc: '2031-01-02T12:00:00' },
    });
    const router = renderAt('/barcode/show');
    expect(await found('Your code')).toBeTruthy();
    expect(screen.getByText('Anyone who scans this can connect with you, even offline.')).toBeTruthy();
    await waitFor(async () => expect(await issueCalls()).toHaveLength(1));
    expect(screen.getByRole('progressbar')).toBeTruthy();
    // While it is being issued the identity cannot change, but the circle can.
    expect(isInactive(await screen.findByRole('button', { name: /Guest at work/ }))).toBe(true);
    await act(() => router.navigate('/barcode/show?circle=rowers'));
    await screen.findByTestId('qr-code', {}, { timeout: 3000 });
    await act(() => new Promise((resolve) => setTimeout(resolve, 1600)));
    expect(screen.queryByText(/2031/)).toBeNull();
    expect(screen.getByText(/^valid until /)).toBeTruthy();

    fireEvent.click(screen.getByRole('button', { name: /Guest at work/ }));
    await waitFor(async () => expect(await issueCalls()).toHaveLength(3));
    await screen.findByTestId('qr-code', {}, { timeout: 3000 });
    expect((await issueCalls()).map((c) => c.body)).toEqual([
      { target: 'identity', identityId: 'guest-home', circleId: null },
      { target: 'circle', identityId: 'guest-home', circleId: 'rowers' },
      { target: 'circle', identityId: 'guest-work', circleId: 'rowers' },
    ]);

    await backend.canned({ method: 'POST', path: '/api/mobile/barcodes', status: 500, times: 1, body: { error: 'Codes are resting.' } });
    fireEvent.click(button('New code'));
    expect(await found('Codes are resting.')).toBeTruthy();
    expect(screen.getByTestId('qr-code')).toBeTruthy();
  });

  it('says so when a code is too long to be drawn, instead of an empty box that looks valid', async () => {
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ id: 'guest-home', nickname: 'Guest', isDefault: true }]);
    const huge = `OP1.${'A'.repeat(4000)}.sig`;
    await backend.canned({ method: 'POST', path: '/api/mobile/barcodes', times: 1, body: { id: 'huge', payload: huge, expiresUtc: '2031-01-02T12:00:00' } });
    renderAt('/barcode/show');
    expect(await found('Something went wrong. Please try again.')).toBeTruthy();
    expect(screen.queryByText(/^valid until /)).toBeNull();
    // A code whose end does not read as a date says nothing of its end.
    await backend.canned({ method: 'POST', path: '/api/mobile/barcodes', times: 1, body: { id: 'odd', payload: 'OP1.e30.sig', expiresUtc: 'next week' } });
    fireEvent.click(button('New code'));
    await screen.findByTestId('qr-code', {}, { timeout: 3000 });
    expect(screen.queryByText(/valid until/)).toBeNull();
    expect(screen.queryByText('Something went wrong. Please try again.')).toBeNull();
  });

  it('tells a visitor who is not signed in why there is no code', async () => {
    renderAt('/barcode/show');
    expect(await found('Sign in again to show a code.')).toBeTruthy();
    expect(screen.queryByRole('progressbar')).toBeNull();
    expect(isInactive(button('New code'))).toBe(true);
    expect(await issueCallsNow()).toEqual([]);
  });

  /** A clipboard that, like the desktop web view's, takes a write only while a press is handled. */
  function pressOnlyClipboard(): string[] {
    const writes: string[] = [];
    const writeText = (text: string) =>
      window.event?.type === 'click' ? Promise.resolve(void writes.push(text)) : Promise.reject(new DOMException('Not allowed now', 'NotAllowedError'));
    vi.stubGlobal('navigator', { ...navigator, clipboard: { writeText } });
    return writes;
  }

  it('issues circle codes for a circle of the member and copies a link to it within the press', async () => {
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ id: 'guest-home', nickname: 'Guest', isDefault: true }]);
    await backend.control('POST', '/circles', { id: 'rowers', name: 'Rowers', type: 'Community', members: [{ playerId: guest.playerId, role: 'Owner' }] });
    const writes = pressOnlyClipboard();
    renderAt('/barcode/show?circle=rowers');

    expect(await found('Code for Rowers')).toBeTruthy();
    expect(screen.getByText('Anyone who scans this joins the circle, even offline.')).toBeTruthy();
    await screen.findByTestId('qr-code', {}, { timeout: 3000 });
    const [issue] = await issueCalls();
    expect(issue?.body).toEqual({ target: 'circle', identityId: 'guest-home', circleId: 'rowers' });

    await waitFor(() => expect(isInactive(button('Share a link to this circle'))).toBe(false));
    fireEvent.click(button('Share a link to this circle'));
    expect(await found('Link copied. Paste it wherever you like.')).toBeTruthy();
    expect(writes).toHaveLength(1);
    expect(writes[0]).toMatch(/\/join\/[A-Za-z0-9_-]{20,64}$/);
    const links = (await backend.requests()).filter((c) => c.method === 'POST' && c.path === '/api/mobile/links');
    expect(links.map((c) => c.body)).toEqual([{ target: 'circle', identityId: 'guest-home', circleId: 'rowers' }]);
  });

  it.each([
    { locale: 'en', share: 'Share a link to this circle', failed: 'This platform has no way to share or copy a link.' },
    { locale: 'de', share: 'Link zu diesem Kreis teilen', failed: 'Auf dieser Plattform lässt sich ein Link weder teilen noch kopieren.' },
  ])('shows the link to copy by hand, in the member language ($locale), when nothing can share or copy it', async ({ locale, share, failed }) => {
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ id: 'guest-home', nickname: 'Guest', isDefault: true }]);
    await backend.control('POST', '/circles', { id: 'rowers', name: 'Rowers', type: 'Community', members: [{ playerId: guest.playerId, role: 'Owner' }] });
    vi.stubGlobal('navigator', { ...navigator, languages: [locale], clipboard: { writeText: () => Promise.reject(new DOMException('No', 'NotAllowedError')) } });
    const exec = document.execCommand;
    document.execCommand = () => false;
    onTestFinished(() => {
      document.execCommand = exec;
    });
    renderAt('/barcode/show?circle=rowers');
    await waitFor(() => expect(isInactive(button(share))).toBe(false), { timeout: 3000 });
    fireEvent.click(button(share));
    expect(await found(failed)).toBeTruthy();
    expect(screen.getByText(/\/join\/[A-Za-z0-9_-]{20,64}$/)).toBeTruthy();
  });

  it('a link issued for one identity that answers after picking another leaves sharing working for the new one', async () => {
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [
      { id: 'guest-home', nickname: 'Guest', isDefault: true },
      { id: 'guest-work', nickname: 'Guest at work' },
    ]);
    await backend.control('POST', '/circles', { id: 'rowers', name: 'Rowers', type: 'Community', members: [{ playerId: guest.playerId, role: 'Owner' }] });
    const writes = pressOnlyClipboard();
    await backend.canned({ method: 'POST', path: '/api/mobile/links', status: 500, body: { error: 'Slow links.' }, delay: 400, times: 1 });
    renderAt('/barcode/show?circle=rowers');
    await screen.findByTestId('qr-code', {}, { timeout: 3000 });
    fireEvent.click(screen.getByRole('button', { name: /Guest at work/ }));
    await screen.findByTestId('qr-code', {}, { timeout: 3000 });
    await act(() => new Promise((resolve) => setTimeout(resolve, 600)));
    expect(screen.queryByText('Slow links.')).toBeNull();
    await waitFor(() => expect(isInactive(button('Share a link to this circle'))).toBe(false));
    fireEvent.click(button('Share a link to this circle'));
    expect(await found('Link copied. Paste it wherever you like.')).toBeTruthy();
    expect(writes).toHaveLength(1);
    const links = (await backend.requests()).filter((c) => c.method === 'POST' && c.path === '/api/mobile/links');
    expect(links.map((c) => (c.body as { identityId: string }).identityId)).toEqual(['guest-home', 'guest-work']);
  });

  it('tries a failed link again with the next press, then copies it with the one after', async () => {
    const guest = await backend.createPlayer({ nickname: 'Guest' });
    await signIn(guest, [{ id: 'guest-home', nickname: 'Guest', isDefault: true }]);
    await backend.control('POST', '/circles', { id: 'rowers', name: 'Rowers', type: 'Community', members: [{ playerId: guest.playerId, role: 'Owner' }] });
    const writes = pressOnlyClipboard();
    await backend.canned({ method: 'POST', path: '/api/mobile/links', status: 503, body: { error: 'Links are resting.', code: 'down' }, times: 1 });
    renderAt('/barcode/show?circle=rowers');
    expect(await found('Links are resting.')).toBeTruthy();
    fireEvent.click(button('Share a link to this circle'));
    await waitFor(() => expect(screen.queryByText('Links are resting.')).toBeNull(), { timeout: 3000 });
    await waitFor(() => expect(isInactive(button('Share a link to this circle'))).toBe(false));
    fireEvent.click(button('Share a link to this circle'));
    expect(await found('Link copied. Paste it wherever you like.')).toBeTruthy();
    expect(writes).toHaveLength(1);
  });
});
