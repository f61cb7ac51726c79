// What the pages of a test browser went through, kept for failure reports: navigations,
// console lines, uncaught errors, failed requests and error answers, crashes.
import type { BrowserContext, Page } from 'playwright-core';
import { addSceneSource, printable } from './scene.ts';

const KEPT_PER_PAGE = 40;
const SHOWN_PER_PAGE = 15;

interface Watched {
  page: Page;
  events: string[];
  openedAt: number;
}

/** Watches every page of the context from now on; the returned function stops reporting it. */
export function reportPagesOnFailure(context: BrowserContext): () => void {
  const watched: Watched[] = [];
  const watch = (page: Page) => {
    const entry: Watched = { page, events: [], openedAt: Date.now() };
    watched.push(entry);
    const note = (text: string) => {
      entry.events.push(`+${((Date.now() - entry.openedAt) / 1000).toFixed(1)} s ${printable(text, 240)}`);
      if (entry.events.length > KEPT_PER_PAGE) entry.events.shift();
    };
    page.on('framenavigated', (frame) => {
      if (frame === page.mainFrame()) note(`navigated to ${frame.url()}`);
    });
    page.on('console', (message) => note(`console ${message.type()}: ${message.text()}`));
    page.on('pageerror', (error) => note(`uncaught: ${error.message}`));
    page.on('requestfailed', (request) => note(`request failed: ${request.method()} ${request.url()} (${request.failure()?.errorText ?? 'no reason'})`));
    page.on('response', (response) => {
      if (response.status() >= 400) note(`answer ${response.status()}: ${response.request().method()} ${response.url()}`);
    });
    page.on('crash', () => note('the page crashed'));
    page.on('close', () => {
      const at = watched.indexOf(entry);
      if (at >= 0) watched.splice(at, 1);
    });
  };
  for (const page of context.pages()) watch(page);
  context.on('page', watch);

  return addSceneSource(async (shot) => {
    if (watched.length === 0) return ['browser: no page open'];
    const lines: string[] = [];
    for (const [index, { page, events }] of watched.entries()) {
      lines.push(`browser page ${index + 1} at ${printable(page.url())}:`);
      const shown = events.slice(-SHOWN_PER_PAGE);
      if (events.length > shown.length) lines.push(`  (${events.length - shown.length} earlier events left out)`);
      lines.push(...(shown.length ? shown.map((event) => `  ${event}`) : ['  no events']));
      const file = shot(`page-${index + 1}`);
      await page.screenshot({ path: file, timeout: 5_000 }).then(
        () => lines.push(`  screenshot: ${file}`),
        (error: Error) => lines.push(`  no screenshot: ${error.message.split('\n')[0]}`),
      );
    }
    return lines;
  });
}
