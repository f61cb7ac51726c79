import type { Page } from 'playwright-core';
import { afterEach, beforeAll, describe, expect, it } from 'vitest';
import type { TestBrowser } from '../support/browser.ts';
import { useHarness } from '../support/harness.ts';
import { memberPage, waitForPath, type StoredMember } from '../support/onboarding.ts';

// Two members, each in a browser of their own.
const harness = useHarness();
let browsers: [TestBrowser, TestBrowser];
const opened: Page[] = [];

beforeAll(async () => {
  browsers = (await Promise.all([harness.openBrowser(), harness.openBrowser()])) as [TestBrowser, TestBrowser];
});
afterEach(async () => {
  await Promise.all(opened.splice(0).map((page) => page.close()));
});

async function member(nickname: string): Promise<StoredMember> {
  const player = (await harness.backend.control('POST', '/players', { nickname })) as StoredMember;
  await harness.backend.control('PUT', `/players/${player.playerId}/identities`, [{ id: `${nickname}-home`, nickname, isDefault: true }]);
  return player;
}

async function connect(a: StoredMember, b: StoredMember): Promise<string> {
  const { id } = (await harness.backend.control('POST', '/connections', {
    playerId: a.playerId,
    otherPlayerId: b.playerId,
    identity: { id: `${a.nickname}-home`, nickname: a.nickname },
    otherIdentity: { id: `${b.nickname}-home`, nickname: b.nickname },
  })) as { id: string };
  return id;
}

function pageOf(who: StoredMember, browser: TestBrowser, path: string): Promise<{ page: Page; errors: string[] }> {
  return memberPage(harness, browser, who, path, opened);
}

const row = (page: Page, section: string, name: string) => page.getByTestId(`connections-${section}`).getByTestId('connection-row').filter({ hasText: name });

describe('connections between two members', { timeout: 60_000 }, () => {
  it('one records meeting in real life at a shared circle, and the other confirms it from the list', async () => {
    const ann = await member('Ann');
    const bo = await member('Bo');
    const id = await connect(ann, bo);
    await harness.backend.control('PUT', `/connections/${id}/circles`, [{ id: 'circle-1', name: 'Book club' }]);

    const annSide = await pageOf(ann, browsers[0], '/connections');
    await row(annSide.page, 'connected', 'Bo').getByRole('button').first().click();
    await waitForPath(annSide.page, `/connection/${id}`);
    await annSide.page.getByRole('button', { name: 'We met in real life' }).click();
    await annSide.page.getByRole('radio', { name: 'Book club' }).click();
    await annSide.page.getByText('Bo will be asked to confirm.', { exact: false }).waitFor();
    await annSide.page.getByRole('button', { name: 'Record it' }).click();
    const annMeeting = annSide.page.getByTestId('meeting');
    await expect.poll(() => annMeeting.textContent()).toMatch(/In real life · Book club.*waiting for them/);

    const boSide = await pageOf(bo, browsers[1], '/connections');
    const annRow = row(boSide.page, 'connected', 'Ann');
    await annRow.getByText('1 meeting to confirm').waitFor();
    await annRow.getByRole('button').first().click();
    const prompt = boSide.page.getByTestId('encounter-prompt');
    await prompt.getByText('Did you meet Ann?').waitFor();
    await prompt.getByRole('button', { name: 'Yes, we met' }).click();
    await prompt.waitFor({ state: 'detached' });
    await expect.poll(() => boSide.page.getByTestId('meeting').textContent()).toContain('confirmed by both');
    await expect.poll(() => boSide.page.getByTestId('connection-trust').textContent()).toBe('Met once in real life in 1 circle');
    await boSide.page.getByRole('button', { name: 'Back' }).click();
    await row(boSide.page, 'connected', 'Ann').getByText('Met once in real life').waitFor();

    expect([...annSide.errors, ...boSide.errors]).toEqual([]);
  });

  it('one blocks and reports the other, who then leaves both lists', async () => {
    const ann = await member('Ann');
    const cy = await member('Cy');
    const id = await connect(ann, cy);

    const cySide = await pageOf(cy, browsers[1], '/connections');
    await row(cySide.page, 'connected', 'Ann').waitFor();

    const annSide = await pageOf(ann, browsers[0], '/connections');
    await row(annSide.page, 'connected', 'Cy').getByRole('button').first().click();
    await waitForPath(annSide.page, `/connection/${id}`);
    await annSide.page.getByRole('button', { name: 'Block', exact: true }).click();
    const dialog = annSide.page.getByRole('dialog');
    await dialog.getByText('Block Cy?').waitFor();
    await dialog.getByRole('button', { name: 'Block and report' }).click();
    await dialog.getByText('Report Cy').waitFor();
    await dialog.getByRole('radio', { name: 'Spam or a scam' }).check();
    await dialog.getByLabel('Anything else we should know (optional)').fill('Sends links to strangers');
    await dialog.getByRole('button', { name: 'Send report' }).click();
    await dialog.getByText('Thank you').waitFor();
    const [report] = (await harness.backend.control('GET', '/reports')) as Array<{ id: string; body: Record<string, unknown> }>;
    expect(report?.body).toMatchObject({ connectionId: id, reason: 'SpamOrScam', details: 'Sends links to strangers', blocked: true });
    await dialog.getByText(`Reference: ${report!.id.slice(0, 8).toUpperCase()}.`).waitFor();
    await dialog.getByRole('button', { name: 'Done' }).click();
    await annSide.page.getByTestId('connection-status').getByText('Blocked by you').waitFor();

    await annSide.page.getByRole('button', { name: 'Back' }).click();
    await row(annSide.page, 'blocked', 'Cy').getByText('Blocked by you').waitFor();
    expect(await annSide.page.getByTestId('connections-connected').count()).toBe(0);

    // The blocked side sees nothing of the block: the connection is simply gone from the list.
    await cySide.page.reload();
    await cySide.page.getByText('Nobody here yet. That changes the moment you share your link.').waitFor();
    expect(await cySide.page.getByText('Ann').count()).toBe(0);

    expect([...annSide.errors, ...cySide.errors]).toEqual([]);
  });
});
