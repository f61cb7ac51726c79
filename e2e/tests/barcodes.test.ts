import { generateKeyPairSync, randomUUID, sign } from 'node:crypto';
import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { qrMatrix, qrPath } from '../../web/ui/qrMatrix.ts';
import { rasteriseQrSvg, type GreyPicture } from '../../web/test/qrRaster.ts';
import type { TestBrowser } from '../support/browser.ts';
import { fakeCamera, type FakeCamera } from '../support/fakeCamera.ts';
import { shownCode } from '../support/shownCode.ts';
import { healBackend, hideAndShow, injectFault, setVisibility } from '../support/faults.ts';
import { useHarness } from '../support/harness.ts';
import { startSignedIn, type StoredMember } from '../support/onboarding.ts';

const harness = useHarness();
let camera: FakeCamera;
// One browser shows codes, one scans them with the fake camera; each test opens pages in them.
let shows: TestBrowser;
let scans: TestBrowser;
const opened: Page[] = [];

beforeAll(async () => {
  camera = fakeCamera();
  [shows, scans] = await Promise.all([harness.openBrowser(), harness.openBrowser({ args: camera.args })]);
});
afterAll(() => {
  camera?.remove();
});
afterEach(async () => {
  await scans.context.setOffline(false);
  await Promise.all(opened.splice(0).map((page) => page.close()));
});

const REDEEM = ['/api/mobile/connections/redeem-offline', '/api/mobile/circles/redeem-offline'];

async function member(nickname: string, identityId: string): Promise<StoredMember> {
  const player = (await harness.backend.control('POST', '/players', { nickname })) as StoredMember;
  await harness.backend.control('PUT', `/players/${player.playerId}/identities`, [{ id: identityId, nickname, isDefault: true }]);
  return player;
}

async function signedInPage(who: StoredMember, withCamera = false): Promise<{ page: Page; errors: string[] }> {
  const page = await (withCamera ? scans : shows).context.newPage();
  opened.push(page);
  page.setDefaultTimeout(8_000);
  const errors: string[] = [];
  page.on('pageerror', (error) => errors.push(error.message));
  await startSignedIn(page, who, { replacing: true });
  return { page, errors };
}

async function asMember<T>(token: string, path: string): Promise<T> {
  const res = await fetch(`${harness.backend.origin}${path}`, { headers: { Authorization: `Bearer ${token}` } });
  expect(res.status).toBe(200);
  return (await res.json()) as T;
}

function pictureOf(text: string): GreyPicture {
  const matrix = qrMatrix(text);
  if (!matrix) throw new Error('no code holds that text');
  return rasteriseQrSvg(`<svg viewBox="0 0 ${matrix.size} ${matrix.size}"><path d="${qrPath(matrix)}"/></svg>`);
}

/** Mira's circle Rowers, its code on her screen and in the scanner's camera; Bruno is to join. */
async function rowersCodeInCamera(): Promise<{ bruno: StoredMember; shower: { page: Page; errors: string[] } }> {
  const mira = await member('Mira', 'mira-home');
  const bruno = await member('Bruno', 'bruno-home');
  await harness.backend.control('POST', '/circles', {
    id: 'circle-rowers',
    name: 'Rowers',
    type: 'Community',
    members: [{ playerId: mira.playerId, role: 'Owner', identity: { id: 'mira-home', nickname: 'Mira' } }],
  });
  const shower = await signedInPage(mira);
  await shower.page.goto(`${harness.pageOrigin}/barcode/show?circle=circle-rowers`);
  await shower.page.getByText('Code for Rowers').waitFor();
  camera.show((await shownCode(shower.page)).picture);
  return { bruno, shower };
}

async function redeemCalls(): Promise<Array<{ path: string; body: unknown }>> {
  const log = (await harness.backend.control('GET', '/requests')) as Array<{ method: string; path: string; body: unknown }>;
  return log.filter((r) => r.method === 'POST' && REDEEM.includes(r.path));
}

describe('signed codes in the browser', () => {
  it('connects member B with member A when B scans the code on A’s screen', async () => {
    const mira = await member('Mira', 'mira-home');
    const bruno = await member('Bruno', 'bruno-home');

    const shower = await signedInPage(mira);
    // The first screen carries neither the QR decoder nor the QR renderer: they come with the code screens.
    const scripts: string[] = [];
    shower.page.on('response', (response) => {
      if (response.url().endsWith('.js')) scripts.push(response.url());
    });
    await shower.page.goto(`${harness.pageOrigin}/`);
    await shower.page.getByText('Chat', { exact: true }).waitFor();
    const firstScreen = await shower.page.evaluate((urls) => Promise.all(urls.map((u) => fetch(u).then((r) => r.text()))), scripts);
    expect(firstScreen.length).toBeGreaterThan(0);
    expect(firstScreen.filter((code) => code.includes('onlyInvert') || code.includes('Kanji'))).toEqual([]);

    await shower.page.goto(`${harness.pageOrigin}/barcode/show`);
    await shower.page.getByText('Anyone who scans this can connect with you, even offline.').waitFor();
    const { wire, picture } = await shownCode(shower.page);
    const issued = await asMember<Array<{ payload: string }>>(mira.token, '/api/mobile/barcodes');
    expect(issued.map((c) => c.payload)).toEqual([wire]);

    camera.show(picture);
    const scanner = await signedInPage(bruno, true);
    await scanner.page.goto(`${harness.pageOrigin}/barcode/scan`);
    await scanner.page.getByText('Signed by Orvantance Pellit. Safe to trust.').waitFor();
    await scanner.page.getByText(/^Wants to connect · valid until /).waitFor();
    await scanner.page.getByRole('button', { name: 'Connect' }).click();
    await scanner.page.getByText('Got it. Mira will be confirmed as soon as you are online.').waitFor();
    await scanner.page.getByTestId('scan-entry').getByText('Connected', { exact: true }).waitFor();

    const { items } = await asMember<{ items: Array<{ id: string; otherPlayerId: string }> }>(mira.token, '/api/mobile/connections');
    expect(items.map((c) => c.otherPlayerId)).toEqual([bruno.playerId]);
    // The scanner's own connections list has taken the connection up.
    await expect
      .poll(() => scanner.page.evaluate(() => localStorage.getItem('op.connections') ?? ''), { timeout: 5_000 })
      .toContain(items[0]?.id ?? 'missing');
    expect([...shower.errors, ...scanner.errors]).toEqual([]);
  });

  it('queues a circle code scanned offline and joins once the backend answers again', async () => {
    const { bruno, shower } = await rowersCodeInCamera();
    const scanner = await signedInPage(bruno, true);
    await scanner.page.goto(`${harness.pageOrigin}/barcode/scan`);
    await scanner.page.getByText(/^Invited by Mira to a Community · valid until /).waitFor();
    await scanner.page.context().setOffline(true);
    await scanner.page.getByRole('button', { name: 'Join' }).click();
    await scanner.page.getByText('Got it. Rowers will be confirmed as soon as you are online.').waitFor();
    const row = scanner.page.getByTestId('scan-entry');
    await row.getByText('Waiting to sync').waitFor();
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await redeemCalls()).toEqual([]);
    const queued = await scanner.page.evaluate((key) => localStorage.getItem(key), `op.barcode-queue.${bruno.playerId}`);
    expect(queued).toContain('"status":"queued"');

    await scanner.page.context().setOffline(false);
    await row.getByText('Joined', { exact: true }).waitFor();
    expect((await redeemCalls()).map((c) => c.path)).toEqual(['/api/mobile/circles/redeem-offline']);
    const { items } = await asMember<{ items: Array<{ id: string }> }>(bruno.token, '/api/mobile/circles');
    expect(items.map((c) => c.id)).toEqual(['circle-rowers']);
    expect([...shower.errors, ...scanner.errors]).toEqual([]);
  });

  it('keeps a circle code queued through a failing backend and joins once it answers', async () => {
    const { bruno, shower } = await rowersCodeInCamera();
    const path = '/api/mobile/circles/redeem-offline';
    await injectFault(harness, 'POST', path, 'dropped');
    const scanner = await signedInPage(bruno, true);
    await scanner.page.goto(`${harness.pageOrigin}/barcode/scan`);
    await scanner.page.getByText(/^Invited by Mira to a Community · valid until /).waitFor();
    await scanner.page.getByRole('button', { name: 'Join' }).click();
    const row = scanner.page.getByTestId('scan-entry');
    await row.getByText('Waiting to sync').waitFor();
    // Each return to the window (past the sync throttle) sends the queued code again, into
    // another failure.
    const pastThrottle = () => new Promise((resolve) => setTimeout(resolve, 3_100));
    for (const fault of ['unavailable', 'tooMany', 'gatewayPage'] as const) {
      // Takes the place of the fault before, with no gap in which the code could get through.
      await injectFault(harness, 'POST', path, fault);
      const sent = (await redeemCalls()).length;
      await pastThrottle();
      await hideAndShow(scanner.page);
      await expect.poll(async () => (await redeemCalls()).length, { timeout: 5_000 }).toBeGreaterThan(sent);
      await row.getByText('Waiting to sync').waitFor();
    }
    expect(await scanner.page.evaluate((key) => localStorage.getItem(key), `op.barcode-queue.${bruno.playerId}`)).toContain('"status":"queued"');

    await healBackend(harness);
    await pastThrottle();
    await hideAndShow(scanner.page);
    await row.getByText('Joined', { exact: true }).waitFor();
    const { items } = await asMember<{ items: Array<{ id: string }> }>(bruno.token, '/api/mobile/circles');
    expect(items.map((c) => c.id)).toEqual(['circle-rowers']);
    expect([...shower.errors, ...scanner.errors]).toEqual([]);
  }, 60_000);

  it('sends a code whose send met no network again by itself, while the browser says it is offline and never says otherwise', async () => {
    const { bruno, shower } = await rowersCodeInCamera();
    const path = '/api/mobile/circles/redeem-offline';
    const scanner = await signedInPage(bruno, true);
    // As Chromium on a network with nothing but loopback: offline, and no `online` event ever.
    await scanner.page.addInitScript(() => Object.defineProperty(Navigator.prototype, 'onLine', { configurable: true, get: () => false }));
    // The first send meets no network (the page's own failure; a dropped answer would be sent
    // again by the browser itself).
    let attempts = 0;
    await scanner.page.route(`**${path}`, (route) => (++attempts === 1 ? route.abort('internetdisconnected') : route.continue()));
    await scanner.page.goto(`${harness.pageOrigin}/barcode/scan`);
    await scanner.page.getByText(/^Invited by Mira to a Community · valid until /).waitFor();
    await scanner.page.getByRole('button', { name: 'Join' }).click();
    const row = scanner.page.getByTestId('scan-entry');
    await row.getByText('Waiting to sync').waitFor();
    expect(attempts).toBe(1);
    // No return to the window and no sign of the network: the queue tries again after a while.
    await row.getByText('Joined', { exact: true }).waitFor({ timeout: 15_000 });
    expect([attempts, (await redeemCalls()).map((c) => c.path)]).toEqual([2, [path]]);
    const { items } = await asMember<{ items: Array<{ id: string }> }>(bruno.token, '/api/mobile/circles');
    expect(items.map((c) => c.id)).toEqual(['circle-rowers']);
    expect([...shower.errors, ...scanner.errors]).toEqual([]);
  }, 30_000);

  it('lets the camera go while the window is hidden and scans again once it is shown, the screen as it was', async () => {
    const { bruno, shower } = await rowersCodeInCamera();
    const invited = /^Invited by Mira to a Community · valid until /;
    const rowers = await shownCode(shower.page);
    const scanner = await signedInPage(bruno, true);
    const { page } = scanner;
    await page.goto(`${harness.pageOrigin}/barcode/scan`);
    await page.getByText(invited).waitFor();
    await page.getByRole('button', { name: 'Join' }).click();
    await page.getByTestId('scan-entry').waitFor();
    // Nothing in view when the camera opens again for the next scan.
    camera.show({ width: 2, height: 2, luma: new Uint8Array(4).fill(255) });
    await page.getByRole('button', { name: 'Scan another' }).click();
    const liveTracks = () =>
      page.evaluate(() => {
        const stream = document.querySelector('video')?.srcObject;
        return stream instanceof MediaStream ? stream.getVideoTracks().filter((track) => track.readyState === 'live').length : 0;
      });
    await expect.poll(liveTracks).toBe(1);
    await page.evaluate(() => {
      const stream = document.querySelector('video')?.srcObject as MediaStream;
      (window as unknown as { shownTracks: MediaStreamTrack[] }).shownTracks = stream.getTracks();
    });

    await setVisibility(page, 'hidden');
    // The camera is given back: its light goes off, and other programs may have it.
    await expect
      .poll(() => page.evaluate(() => (window as unknown as { shownTracks: MediaStreamTrack[] }).shownTracks.map((track) => track.readyState)))
      .toEqual(['ended']);
    expect(await liveTracks()).toBe(0);

    // What the camera sees from its next opening on.
    camera.show(rowers.picture);
    await setVisibility(page, 'visible');
    await page.getByText(invited).waitFor();
    expect(page.url()).toBe(`${harness.pageOrigin}/barcode/scan`);
    expect(await page.getByTestId('scan-entry').count()).toBe(1);
    expect([...shower.errors, ...scanner.errors]).toEqual([]);
  });

  it('reads a code signed by another key as not genuine and sends nothing', async () => {
    const mira = await member('Mira', 'mira-home');
    const bruno = await member('Bruno', 'bruno-home');
    const now = Math.floor(Date.now() / 1000);
    // Everything a real code of Mira's would say, under the test key's id, but signed by a key of our own.
    const encoded = Buffer.from(
      JSON.stringify({ v: 1, t: 'identity', k: 'op-test-1', j: randomUUID(), p: mira.playerId, i: 'mira-home', n: 'Mira', ia: now, ea: now + 3600 }),
    ).toString('base64url');
    const { privateKey } = generateKeyPairSync('ec', { namedCurve: 'P-256' });
    const signature = sign('sha256', Buffer.from(encoded), { key: privateKey, dsaEncoding: 'ieee-p1363' }).toString('base64url');

    camera.show(pictureOf(`OP1.${encoded}.${signature}`));
    const scanner = await signedInPage(bruno, true);
    await scanner.page.goto(`${harness.pageOrigin}/barcode/scan`);
    await scanner.page.getByText('That code is not genuine.').waitFor();
    expect(await scanner.page.getByRole('button', { name: 'Connect' }).count()).toBe(0);
    await new Promise((resolve) => setTimeout(resolve, 500));
    expect(await redeemCalls()).toEqual([]);
    expect(await scanner.page.getByTestId('scan-entry').count()).toBe(0);
    expect(scanner.errors).toEqual([]);
  });
});
