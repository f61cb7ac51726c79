// What a failed browser test says: the scene added to its error names each open page with its
// last events (navigations, console lines, answers of 400 and above) and a screenshot of it.
import { existsSync } from 'node:fs';
import { describe, expect, it } from 'vitest';
import { useHarness } from '../support/harness.ts';
import { describeScene, SCENE_HEADING } from '../support/scene.ts';

const harness = useHarness({ resetEachTest: false });

describe('the scene of a failure', () => {
  it('lists each open page with its last events and a screenshot', async () => {
    const browser = await harness.openBrowser();
    const page = await browser.context.newPage();
    await page.goto(`${harness.pageOrigin}/onboarding/welcome`);
    await page.evaluate(() => console.error('a line the page wrote'));
    await page.evaluate((origin) => fetch(`${origin}/api/no-such-resource`).catch(() => undefined), harness.backend.origin);
    await expect.poll(describeScene).toContain(`answer 404: GET ${harness.backend.origin}/api/no-such-resource`);

    const scene = await describeScene();
    expect(scene.split('\n')[0]).toBe(SCENE_HEADING);
    expect(scene).toContain(`at ${harness.pageOrigin}/onboarding/welcome:`);
    expect(scene).toMatch(new RegExp(`\\+[\\d.]+ s navigated to ${harness.pageOrigin}/onboarding/welcome`));
    expect(scene).toContain('console error: a line the page wrote');
    const shot = /screenshot: (\S+\.png)/.exec(scene)?.[1];
    expect(shot, scene).toContain('build/test-results/');
    expect(existsSync(shot!)).toBe(true);
    await browser.close();
    expect(await describeScene()).not.toContain('browser page');
  });
});
