import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { freshPage, startSignedIn, waitForPath, type StoredMember } from '../support/onboarding.ts';

const harness = useHarness({ resetEachTest: false });

// The smallest picture a browser will take for a JPEG: the upload only needs a file.
const PICTURE = Buffer.from('/9j/4AAQSkZJRgABAQEASABIAAD/2wBDAP//////////////////////////////////////////////////////////////////////////////////////wAALCAABAAEBAREA/8QAFAABAAAAAAAAAAAAAAAAAAAAA//EABQQAQAAAAAAAAAAAAAAAAAAAAD/2gAIAQEAAD8AN//Z', 'base64');

async function member(nickname: string): Promise<{ page: Page; errors: string[]; who: StoredMember }> {
  const who = (await harness.backend.control('POST', '/players', { nickname })) as StoredMember;
  const { page, errors } = await freshPage(harness);
  await startSignedIn(page, { ...who, nickname });
  return { page, errors, who: { ...who, nickname } };
}

const row = (page: Page, name: string) => page.getByRole('listitem', { name });

describe('circles in the browser', () => {
  it('takes a circle from creation through an invitation, a new organizer and an edit to its deletion', async () => {
    const olga = await member('Olga');
    const gus = await member('Gus');

    // Olga makes the circle and lands on its page.
    await olga.page.goto(`${harness.pageOrigin}/circle/create`);
    await olga.page.getByLabel('Name').fill('Harbour crew');
    // The chosen kind stands out from the others: filled in the accent colour, its text dark on it.
    const looks = await olga.page.getByRole('radiogroup', { name: 'What kind of circle' }).evaluate((group) =>
      Array.from(group.querySelectorAll('[role=radio]')).map((chip) => {
        const text = chip.firstElementChild ?? chip;
        return { checked: chip.getAttribute('aria-checked'), fill: getComputedStyle(chip).backgroundColor, ink: getComputedStyle(text).color };
      }),
    );
    expect(looks.filter((chip) => chip.checked === 'true')).toEqual([{ checked: 'true', fill: 'rgb(240, 160, 32)', ink: 'rgb(8, 4, 16)' }]);
    expect(looks.filter((chip) => chip.checked === 'false' && chip.fill === 'rgb(240, 160, 32)')).toEqual([]);
    await olga.page.getByRole('button', { name: 'Create circle' }).click();
    await olga.page.waitForFunction(() => /^\/circle\/[0-9a-f-]{36}$/.test(window.location.pathname));
    const circlePath = new URL(olga.page.url()).pathname;
    await olga.page.getByRole('heading', { name: 'Harbour crew' }).waitFor();
    await row(olga.page, 'Olga').getByText('Owner · you').waitFor();

    // Share opens the code screen, which has an invitation link ready to hand out.
    const issued = olga.page.waitForResponse((r) => r.request().method() === 'POST' && new URL(r.url()).pathname === '/api/mobile/links');
    await olga.page.getByRole('button', { name: 'Share' }).click();
    await waitForPath(olga.page, '/barcode/show');
    const { token } = (await (await issued).json()) as { token: string };
    await olga.page.getByRole('button', { name: 'Share a link to this circle' }).click();
    await olga.page.goBack();
    await waitForPath(olga.page, circlePath);

    // Gus follows the link and joins.
    await gus.page.goto(`${harness.pageOrigin}/join/${token}`);
    await gus.page.getByRole('button', { name: 'Join' }).click();
    await gus.page.getByText('You are in Harbour crew').waitFor();
    await gus.page.getByRole('button', { name: 'Open the circle' }).click();
    await waitForPath(gus.page, circlePath);
    await row(gus.page, 'Gus').getByText('Member · you').waitFor();
    expect(await gus.page.getByRole('button', { name: 'Edit' }).count()).toBe(0);

    // Olga sees Gus arrive and makes him an organizer.
    await olga.page.reload();
    await row(olga.page, 'Gus').getByRole('button', { name: 'Make organizer' }).click();
    await row(olga.page, 'Gus').getByText('Organizer').waitFor();
    await row(olga.page, 'Gus').getByRole('button', { name: 'Make member' }).waitFor();

    // Gus, now an organizer, gets the organizer controls, yet none over the owner.
    await gus.page.reload();
    await gus.page.getByRole('button', { name: 'Edit' }).waitFor();
    await row(gus.page, 'Gus').getByText('Organizer · you').waitFor();
    expect(await row(gus.page, 'Olga').getByRole('button').count()).toBe(1);

    // Olga edits the circle: a picture and a new name.
    await olga.page.getByRole('button', { name: 'Edit' }).click();
    await waitForPath(olga.page, `${circlePath}/edit`);
    // A picture bigger than the backend takes is refused in the member's words, and another goes up.
    const tooLarge = olga.page.waitForEvent('filechooser');
    await olga.page.getByRole('button', { name: 'Add a picture' }).click();
    await (await tooLarge).setFiles({ name: 'huge.jpg', mimeType: 'image/jpeg', buffer: Buffer.concat([PICTURE, Buffer.alloc(1_200_000)]) });
    await olga.page.getByText('That picture is too large. Pick a smaller one.').waitFor();
    const chooser = olga.page.waitForEvent('filechooser');
    await olga.page.getByRole('button', { name: 'Add a picture' }).click();
    await (await chooser).setFiles({ name: 'crew.jpg', mimeType: 'image/jpeg', buffer: PICTURE });
    await olga.page.getByText('Remove the picture').waitFor();
    await olga.page.getByLabel('Name').fill('Harbour rowing crew');
    await olga.page.getByRole('button', { name: 'Save changes' }).click();
    await waitForPath(olga.page, circlePath);
    await olga.page.getByRole('heading', { name: 'Harbour rowing crew' }).waitFor();

    // And deletes it, for both of them.
    await olga.page.getByRole('button', { name: 'Edit' }).click();
    await olga.page.getByRole('button', { name: 'Delete this circle' }).click();
    await olga.page.getByText('It disappears for all 2 people in it, along with its invitations.', { exact: false }).waitFor();
    await olga.page.getByRole('button', { name: 'Delete circle' }).click();
    await waitForPath(olga.page, '/circles');

    await gus.page.reload();
    await gus.page.getByText('There is no such circle. (circle_not_found)').waitFor();
    await gus.page.getByRole('button', { name: 'Back' }).waitFor();

    expect(olga.errors).toEqual([]);
    expect(gus.errors).toEqual([]);
  }, 60_000);
});
