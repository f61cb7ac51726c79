import type { Page } from 'playwright-core';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { TestBrowser } from '../support/browser.ts';
import { fakeCamera, type FakeCamera } from '../support/fakeCamera.ts';
import { shownCode } from '../support/shownCode.ts';
import { useHarness } from '../support/harness.ts';
import { memberPage, type StoredMember } from '../support/onboarding.ts';

// Two members in two browsers, each with a camera of its own and a position of its own.
const harness = useHarness();
let cameras: [FakeCamera, FakeCamera];
let browsers: [TestBrowser, TestBrowser];
const opened: Page[] = [];

const ANN_AT = { latitude: 52.52, longitude: 13.405, accuracy: 6 };
const BO_AT = { latitude: 52.5204, longitude: 13.4052, accuracy: 9 };

beforeAll(async () => {
  cameras = [fakeCamera(), fakeCamera()];
  browsers = await Promise.all(cameras.map((camera) => harness.openBrowser({ args: camera.args }))) as [TestBrowser, TestBrowser];
  await Promise.all(
    browsers.map(async (browser, i) => {
      // Granting replaces what the fake camera's switches granted: the camera goes in again.
      await browser.context.grantPermissions(['geolocation', 'camera']);
      await browser.context.setGeolocation(i === 0 ? ANN_AT : BO_AT);
    }),
  );
});
afterAll(() => {
  cameras?.forEach((camera) => camera.remove());
});
afterEach(async () => {
  await Promise.all(opened.splice(0).map((page) => page.close()));
});

async function member(nickname: string, identityId: string): Promise<StoredMember> {
  const player = (await harness.backend.control('POST', '/players', { nickname })) as StoredMember;
  await harness.backend.control('PUT', `/players/${player.playerId}/identities`, [{ id: identityId, nickname, isDefault: true }]);
  return player;
}

/** Ann and Bo, connected. */
async function annAndBo(): Promise<{ ann: StoredMember; bo: StoredMember; connectionId: string }> {
  const ann = await member('Ann', 'ann-home');
  const bo = await member('Bo', 'bo-home');
  const { id: connectionId } = (await harness.backend.control('POST', '/connections', {
    playerId: ann.playerId,
    otherPlayerId: bo.playerId,
    identity: { id: 'ann-home', nickname: 'Ann' },
    otherIdentity: { id: 'bo-home', nickname: 'Bo' },
  })) as { id: string };
  return { ann, bo, connectionId };
}

function pageOf(who: StoredMember, browser: TestBrowser, path: string): Promise<{ page: Page; errors: string[] }> {
  return memberPage(harness, browser, who, path, opened);
}

async function api<T>(who: StoredMember, method: string, path: string, body?: unknown): Promise<T> {
  const res = await fetch(`${harness.backend.origin}/api/mobile/${path}`, {
    method,
    headers: { Authorization: `Bearer ${who.token}`, ...(body === undefined ? {} : { 'Content-Type': 'application/json' }) },
    ...(body === undefined ? {} : { body: JSON.stringify(body) }),
  });
  expect(res.status).toBe(200);
  return (await res.json()) as T;
}

interface MeetState {
  me: { lat: number; lng: number; acc: number | null } | null;
  them: { lat: number; lng: number; acc: number | null } | null;
  meName: string;
  themName: string;
}

async function meetMessages(): Promise<MeetState[]> {
  const messages = (await harness.backend.control('GET', '/maps/messages')) as Array<{ page: string; data: unknown; origin: string }>;
  return messages
    .filter((m) => m.page === 'meet' && typeof m.data === 'string')
    .map((m) => (JSON.parse(m.data as string) as { type: string; state: MeetState }))
    .filter((m) => m.type === 'op-meet')
    .map((m) => m.state);
}

describe('meeting in real life', () => {
  it('one asks to meet, the other accepts, both maps get both positions, and they record the meeting', async () => {
    const { ann, bo, connectionId } = await annAndBo();
    const { id } = await api<{ id: string }>(ann, 'POST', 'meet/requests', { connectionId });

    const asker = await pageOf(ann, browsers[0], `/meet/${id}`);
    await asker.page.getByText('Asked. Waiting for Bo to answer.').waitFor();
    const asked = await pageOf(bo, browsers[1], `/meet/${id}`);
    await asked.page.getByRole('button', { name: 'Yes, let us meet' }).click();
    await asked.page.getByRole('button', { name: 'Stop sharing' }).waitFor();
    // The asker's screen follows by its poll.
    await asker.page.getByRole('button', { name: 'Stop sharing' }).waitFor();
    const frame = asker.page.locator('iframe');
    expect(await frame.getAttribute('sandbox')).toBe('allow-scripts allow-same-origin');

    await expect
      .poll(
        async () => {
          const states = await meetMessages();
          return ['Ann', 'Bo'].map((name) => states.some((s) => s.meName === name && s.me !== null && s.them !== null));
        },
        { timeout: 20_000, interval: 500 },
      )
      .toEqual([true, true]);
    const annSees = (await meetMessages()).filter((s) => s.meName === 'Ann' && s.them !== null).at(-1);
    expect(annSees).toMatchObject({ themName: 'Bo', me: { lat: ANN_AT.latitude, lng: ANN_AT.longitude, acc: 6 }, them: { lat: BO_AT.latitude, lng: BO_AT.longitude, acc: 9 } });
    await asker.page.getByText(/^\d+ m apart$/).waitFor();

    await asker.page.getByRole('button', { name: 'We met in real life' }).click();
    await asker.page.getByText('Recorded. Waiting for Bo to confirm.').waitFor();
    await asked.page.getByRole('button', { name: 'Yes, we met' }).click();
    await asked.page.getByText('confirmed by both').first().waitFor();
    await asked.page.getByRole('button', { name: 'Stop sharing' }).click();
    await asked.page.getByRole('button', { name: 'Back to Ann' }).waitFor();
    await asker.page.getByText('confirmed by both').first().waitFor();

    const record = await api<{ status: string; mine: unknown; encounter: { status: string } }>(ann, 'GET', `meet/requests/${id}`);
    expect(record).toMatchObject({ status: 'Ended', mine: null, encounter: { status: 'Confirmed' } });
    expect([...asker.errors, ...asked.errors]).toEqual([]);
  }, 60_000);
});

describe('the people map frame', () => {
  it('runs no client inside the frame when the map page sends its frame to the client’s own address', async () => {
    const { ann, bo, connectionId } = await annAndBo();
    await harness.backend.control('POST', '/presence', { playerId: bo.playerId, latitude: 48.2, longitude: 16.37, accuracyMeters: 5 });
    await api(bo, 'POST', `connections/${connectionId}/sharing`, { location: 'Precise' });

    const { page, errors } = await pageOf(ann, browsers[0], '/sharing');
    await page.getByText('Exact').waitFor();
    const mapFrame = () => page.frames().find((f) => f.url().endsWith('/maps/people.html'));
    await expect.poll(() => mapFrame() !== undefined, { timeout: 10_000 }).toBe(true);
    const map = mapFrame();
    await map!.waitForLoadState('load');
    await map!.evaluate((to) => {
      location.href = to;
    }, `${harness.pageOrigin}/nearby`);
    await expect.poll(() => map!.url(), { timeout: 10_000 }).toBe(`${harness.pageOrigin}/nearby`);
    await map!.waitForLoadState('load');
    // Time for a client that started in there to draw its first screen.
    await page.waitForTimeout(1_500);
    // The page shell's empty placeholder stays: no screen, no button.
    expect(await map!.evaluate(() => [document.getElementById('root')?.textContent, document.querySelectorAll('button, a').length])).toEqual(['', 0]);
    await page.getByText('Exact').waitFor();
    expect(errors).toEqual([]);
  }, 40_000);
});

describe('a proximity session', () => {
  it('connects two members who scan each other’s beacon and both confirm', async () => {
    const ann = await member('Ann', 'ann-home');
    const bo = await member('Bo', 'bo-home');
    const a = await pageOf(ann, browsers[0], '/orvantate');
    const b = await pageOf(bo, browsers[1], '/orvantate');
    for (const side of [a, b]) {
      await side.page.getByRole('button', { name: 'Switch on for 15 minutes' }).click();
      await side.page.getByText(/^On for another 1[45]:\d\d$/).waitFor();
      await side.page.getByText('Codes only right now: Bluetooth and Wi-Fi are off or unavailable on this device.').waitFor();
    }
    // Each camera sees the other's screen.
    cameras[1].show((await shownCode(a.page)).picture);
    cameras[0].show((await shownCode(b.page)).picture);

    await b.page.getByRole('button', { name: 'Scan their code' }).click();
    await b.page.getByText('By code').waitFor();
    await b.page.getByRole('button', { name: 'Orvantate', exact: true }).click();
    await b.page.getByText('Waiting for them to orvantate too').first().waitFor();

    await a.page.getByRole('button', { name: 'Scan their code' }).click();
    await a.page.getByText('By code').waitFor();
    await a.page.getByRole('button', { name: 'Orvantate', exact: true }).click();
    await a.page.getByText('Orvantated. You met, and it counts.').waitFor();

    const { items } = await api<{ items: Array<{ otherPlayerId: string; status: string; encounters: { confirmedRealWorld: number } }> }>(ann, 'GET', 'connections');
    expect(items).toEqual([expect.objectContaining({ otherPlayerId: bo.playerId, status: 'Accepted', encounters: expect.objectContaining({ confirmedRealWorld: 1 }) })]);
    expect([...a.errors, ...b.errors]).toEqual([]);
  }, 60_000);
});
