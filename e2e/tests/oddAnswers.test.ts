// Answers and stored values of other shapes than the client declares, in the built client: a
// field of another type reads as missing, and no screen falls over or shows what it could not read.
import type { Page } from 'playwright-core';
import { beforeAll, describe, expect, it } from 'vitest';
import type { TestBrowser } from '../support/browser.ts';
import { callsOut, pressEveryButton, settled } from '../support/everyButton.ts';
import { LEAKS } from '../../web/test/leaks.ts';
import { useHarness } from '../support/harness.ts';
import { freshPage, startSignedIn, type StoredMember } from '../support/onboarding.ts';

const harness = useHarness();

/** A member with one identity, whose page starts signed in. */
async function signedIn(): Promise<{ member: StoredMember; page: Page; errors: string[] }> {
  const member = (await harness.backend.control('POST', '/players', { nickname: 'Nia' })) as StoredMember;
  await harness.backend.control('PUT', `/players/${member.playerId}/identities`, [{ id: 'nia-home', nickname: 'Nia', isDefault: true }]);
  const { page, errors } = await freshPage(harness);
  await startSignedIn(page, member);
  return { member, page, errors };
}

describe('odd answers in the browser', () => {
  it('starts with a stored identity whose name is no text', async () => {
    const { page, errors } = await signedIn();
    await page.addInitScript(() => {
      const identity = { id: 'nia-home', name: 7, imageUrl: null, isDefault: true, createdAt: 1 };
      localStorage.setItem('op.identities.v1', JSON.stringify({ identities: [identity], selectedId: 'nia-home', credentials: { email: null, hasPassword: false } }));
    });
    await page.goto(`${harness.pageOrigin}/identity`);
    await page.getByRole('button', { name: 'Log out' }).waitFor();
    expect(await page.getByTestId('root-error').count()).toBe(0);
    expect(errors).toEqual([]);
  });

  it('shows a circle whose fields came as other types', async () => {
    const { member, page, errors } = await signedIn();
    const { id } = (await harness.backend.control('POST', '/circles', {
      name: 'Harbour',
      type: 'FriendGroup',
      members: [{ playerId: member.playerId, role: 'Owner', identity: { id: 'nia-home', nickname: 'Nia' } }],
    })) as { id: string };
    const circle = {
      id,
      name: 'Harbour',
      type: 'FriendGroup',
      visibility: 'Public',
      memberCount: 1,
      myRole: 'Owner',
      myIdentity: { id: 'nia-home', nickname: 'Nia' },
      myMembershipId: { id: 'm-1' },
      joinedUtc: 917_000_000_000,
      endsAt: 917_000_000_000,
      sharing: { regime: 'ChosenByMember', offered: ['Everyone'], circleLevel: 'Everyone', choices: ['Everyone', 'Nobody'], myLevel: 'Everyone', location: 'Everywhere', allowChat: true },
      connectingAvailable: 'false',
    };
    await harness.backend.control('POST', '/canned', { method: 'GET', path: `/api/mobile/circles/${id}`, status: 200, body: circle });
    await harness.backend.control('POST', '/canned', { method: 'GET', path: '/api/mobile/circles', status: 200, body: { items: [circle], nextCursor: null } });

    await page.goto(`${harness.pageOrigin}/circle/${id}`);
    await page.getByRole('heading', { name: 'Harbour' }).waitFor();
    // No level is chosen for a level the client does not know.
    const locationHead = page.getByText('Your location').locator('xpath=ancestor::button[1]');
    expect((await locationHead.innerText()).trim()).toBe('Your location');
    const shown = await page.evaluate(() => document.body.innerText);
    expect(shown).not.toMatch(LEAKS);
    expect(shown).not.toMatch(/1999|Circle orvantance|Let members connect with you/);
    expect(await page.getByTestId('root-error').count()).toBe(0);
    expect(errors).toEqual([]);
  });
});

// ---- the screens the unit suite's table leaves out, and every button on them ----

/** Answers by `METHOD /path`, canned for the test. */
type Answers = Record<string, unknown>;

interface OddScreen {
  name: string;
  /** The address, given the member and the ids the case made. */
  at: (made: Made) => string;
  /** Odd answers, given the member and the ids the case made. */
  answers: (made: Made) => Answers;
  /** Signed out (the log-in screens). */
  signedOut?: boolean;
  /** What the member types before pressing, so that the buttons that need it are enabled. */
  fill?: Record<string, string>;
  /** The steps from the address to the screen, when it cannot be opened at an address of its own. */
  reach?: (page: Page) => Promise<void>;
}

interface Made {
  member: StoredMember;
  circleId: string;
}

const M = '/api/mobile';

// A circle answered with most fields of another type than the client reads; its id and name stay.
const oddCircle = (id: string) => ({
  id,
  name: 'Harbour',
  type: 'constructor',
  visibility: 7,
  description: { text: 'x' },
  startsAt: '2026-02-30',
  endsAt: 1999,
  address: ['Main St'],
  geo: { latitude: 'x', longitude: null },
  locationJoinThreshold: 'NaN',
  ownedByIdentityId: { id: 'nia-home' },
  canManage: true,
  myRole: 'Owner',
  myIdentity: { id: 'nia-home', nickname: 'Nia' },
  myMembershipId: ['m-1'],
  sharing: { regime: 7, offered: 'Everyone', circleLevel: {}, choices: null, myLevel: 'toString', location: [] },
  notificationsOffered: 'true',
  sharingBy: 'constructor',
});

// Matching settings whose engines came with fields of other types (an external one among them).
const oddSettings = {
  threshold: 7,
  notifyLevel: {},
  openCount: 'NaN',
  engines: [
    { key: 'Interests', group: 'terms', isImplemented: 'yes', isSetUp: 1, inputs: 'terms', on: 'true', state: 3, facets: { x: 1 } },
    { key: 'Contacts', group: 7, isImplemented: true, isSetUp: false, inputs: [7, null], state: 'on', facets: 'Work' },
    { key: 'Music', group: 'taste', isImplemented: true, isSetUp: 'no', inputs: null, notifyLevel: [], facetsOn: [{}] },
    { key: 'Oracle', group: 'external', isImplemented: true, isSetUp: false, inputs: ['stars'], setupUrl: 'javascript:alert(1)', hasShowPath: 'true', showPath: 1 },
  ],
};

const oddStatus = {
  isUnclaimed: 'false',
  email: 7,
  emailConfirmed: 'yes',
  pendingEmail: { to: 'x' },
  twoFactorEnabled: 'true',
  twoFactorPhoneChannel: 'pigeon',
  phoneNumber: ['+49'],
  birthDate: '2026-02-30',
  birthChart: [],
  identityVerification: 'x',
  country: { code: 'DE' },
};

const ODD_SCREENS: OddScreen[] = [
  {
    name: 'the circle form, editing',
    at: ({ circleId }) => `/circle/${circleId}/edit`,
    answers: ({ circleId }) => ({
      [`GET ${M}/circles/${circleId}`]: oddCircle(circleId),
      [`PATCH ${M}/circles/${circleId}`]: { id: { x: 1 } },
      [`DELETE ${M}/circles/${circleId}/image`]: [oddCircle('c-else')],
      [`DELETE ${M}/circles/${circleId}`]: { deleted: 'yes' },
      [`POST ${M}/circles/${circleId}/sharing`]: { ...oddCircle('c-else') },
    }),
  },
  {
    name: 'the circle form, creating',
    at: () => '/circle/create',
    answers: () => ({ [`POST ${M}/circles`]: { id: { x: 1 }, name: 7 } }),
    fill: { Name: 'Harbour' },
  },
  {
    name: 'the e-mail page',
    at: () => '/account/email',
    answers: () => ({ [`GET ${M}/status`]: oddStatus, [`POST ${M}/account/email/change`]: { pendingEmail: [] } }),
    fill: { 'New email': 'nia@example.org', 'Current password': 'long enough' },
  },
  {
    name: 'the password page',
    at: () => '/account/password',
    answers: () => ({ [`GET ${M}/status`]: oddStatus, [`POST ${M}/account/password`]: 'not json' }),
    fill: { 'Current password': 'long enough', 'New password': 'a new one, long enough', 'Repeat the new password': 'a new one, long enough' },
  },
  {
    name: 'the two-factor page',
    at: () => '/account/two-factor',
    answers: () => ({ [`GET ${M}/status`]: oddStatus, [`POST ${M}/2fa/setup`]: { sharedKey: 7, authenticatorUri: { a: 1 } }, [`POST ${M}/2fa/enable`]: { recoveryCodes: 'x' } }),
  },
  { name: 'the verification page', at: () => '/account/verify', answers: () => ({ [`GET ${M}/status`]: oddStatus }) },
  {
    name: 'the interests',
    at: () => '/orvantance/interests',
    answers: () => ({
      [`GET ${M}/orvantance/settings`]: oddSettings,
      [`GET ${M}/orvantance/terms`]: { resolved: 'x', own: [{ termId: { id: 1 } }, { termId: 't-1', name: 7, weight: 'NaN', direction: 'toString' }, { termId: 't-1' }] },
    }),
  },
  { name: 'contacts', at: () => '/orvantance/contacts', answers: () => ({ [`GET ${M}/orvantance/settings`]: oddSettings }) },
  { name: 'music', at: () => '/orvantance/music', answers: () => ({ [`GET ${M}/orvantance/settings`]: oddSettings }) },
  { name: 'an external engine', at: () => '/orvantance/external?key=Oracle', answers: () => ({ [`GET ${M}/orvantance/settings`]: oddSettings }) },
  {
    name: 'the log-in',
    at: () => '/onboarding/log-in',
    signedOut: true,
    answers: () => ({ [`POST ${M}/login`]: { requiresTwoFactor: 'true', twoFactorMethods: 'sms', token: 7, uniquePlayerId: { id: 'p' } } }),
    reach: async (page) => {
      await page.getByRole('textbox', { name: 'Email' }).fill('nia@example.org');
      await page.getByRole('button', { name: 'Continue' }).click();
      await page.waitForURL(/\/onboarding\/log-in-password/);
    },
    fill: { Password: 'long enough' },
  },
];

describe('screens the unit table leaves out, over odd answers', () => {
  let browser: TestBrowser;
  beforeAll(async () => {
    browser = await harness.openBrowser();
  });

  it.each(ODD_SCREENS)('$name: no error screen, blank page, unread value, sentence with a gap or dead end, whichever button is pressed', async (odd) => {
    const member = (await harness.backend.control('POST', '/players', { nickname: 'Nia' })) as StoredMember;
    await harness.backend.control('PUT', `/players/${member.playerId}/identities`, [{ id: 'nia-home', nickname: 'Nia', isDefault: true }]);
    const { id: circleId } = (await harness.backend.control('POST', '/circles', {
      name: 'Harbour',
      type: 'FriendGroup',
      members: [{ playerId: member.playerId, role: 'Owner', identity: { id: 'nia-home', nickname: 'Nia' } }],
    })) as { id: string };
    const made = { member, circleId };
    for (const [call, body] of Object.entries(odd.answers(made))) {
      const [method, path] = call.split(' ');
      await harness.backend.control('POST', '/canned', { method, path, status: 200, body });
    }
    const page = await browser.context.newPage();
    page.setDefaultTimeout(4_000);
    const errors: string[] = [];
    page.on('pageerror', (error) => errors.push(error.message));
    const out = callsOut(page);
    if (!odd.signedOut) await startSignedIn(page, member, { replacing: true });
    else {
      // The browser's storage holds the member of an earlier case: this page starts with none.
      await page.addInitScript(() => {
        if (sessionStorage.getItem('op-e2e-signed-out')) return;
        sessionStorage.setItem('op-e2e-signed-out', '1');
        localStorage.clear();
        localStorage.setItem('op.locale.device', 'en');
      });
    }
    const faults = await pressEveryButton(page, out, async () => {
      await page.goto(`${harness.pageOrigin}${odd.at(made)}`);
      await settled(page, out);
      if (odd.reach) {
        await odd.reach(page);
        await settled(page, out);
      }
      for (const [label, value] of Object.entries(odd.fill ?? {})) await page.getByLabel(label, { exact: true }).fill(value);
    });
    await page.close();
    expect({ faults, errors }).toEqual({ faults: [], errors: [] });
  });
});
