// Photographs a few screens of the real web client in the real shell in every locale, and
// checks each one for text that does not fit its box, texts that are still table keys, and
// the page's direction. Not a test: run it after a build with `npm run shots:locales`; it
// writes build/screenshots/locales/<code>-<screen>.png and prints what it found.
import { mkdirSync } from 'node:fs';
import { join } from 'node:path';
import { LOCALES, isRTL, type LocaleCode } from '../../web/i18n/locales.ts';
import { StorageKeys } from '../../web/platform/storage.ts';
import { ShellController } from '../support/shellController.js';
import { BINARIES, Desktop, REPO_ROOT, sleep, waitUntil } from '../support/shellDesktop.js';
import { holdShellPorts } from '../support/shellPortLock.ts';
import { startShell, type RunningShell } from '../support/shellTray.js';
import { driver, registerThroughUi, startBakedBackend, type PageDriver } from '../support/shellWebClient.ts';

const OUT = join(REPO_ROOT, 'build', 'screenshots', 'locales');
// The screens' entrance animations are over by then.
const SETTLE_MS = 1_200;
// The page the shell opens; the client routes from there as at a start.
const START_PAGE = 'app://localhost/index.html';
// The tool often runs beside a busy machine (a CI run, say): give the first start time.
const START_TIMEOUT_MS = 120_000;

interface Screen {
  name: string;
  path: string;
}

const WELCOME: Screen = { name: 'welcome', path: '/onboarding/welcome' };
const SIGNED_IN: Screen[] = [
  { name: 'connect', path: '/' },
  { name: 'account', path: '/account' },
  { name: 'reading', path: '/orvantance/chart/Astrology' },
];

interface Finding {
  locale: LocaleCode;
  screen: string;
  what: string;
}

interface PageReport {
  dir: string;
  overflowing: string[];
  keys: string[];
  placeholders: string[];
}

// Runs in the page: every visible element that carries text of its own and whose text runs
// past its box (wider than it, or taller than a box that clips), any text or label that
// looks like a table key, and the root's direction.
const INSPECT = `(() => {
  const describe = (el) => {
    const text = (el.innerText || el.value || el.getAttribute('aria-label') || '').replace(/\\s+/g, ' ').trim();
    return el.tagName.toLowerCase() + ' "' + text.slice(0, 60) + '"';
  };
  const ownText = (el) =>
    [...el.childNodes].some((n) => n.nodeType === 3 && n.textContent.trim() !== '') ||
    ((el.tagName === 'INPUT' || el.tagName === 'TEXTAREA') && (el.value || el.placeholder));
  const overflowing = [];
  for (const el of document.body.querySelectorAll('*')) {
    if (!ownText(el)) continue;
    const style = getComputedStyle(el);
    if (style.display === 'inline' || style.visibility === 'hidden' || el.getClientRects().length === 0) continue;
    if (el.closest('[aria-hidden="true"]')) continue;
    // Scroll areas are meant to hold more than they show.
    if (/(auto|scroll)/.test(style.overflowX + style.overflowY)) continue;
    // The scroll size also grows with decorations drawn past the box (a larger hit area, say):
    // it counts only when the laid-out text itself reaches past the box's inner edges.
    const field = el.tagName === 'INPUT' || el.tagName === 'TEXTAREA';
    const range = document.createRange();
    range.selectNodeContents(el);
    const text = range.getBoundingClientRect();
    const box = el.getBoundingClientRect();
    const inner = {
      left: box.left + parseFloat(style.borderLeftWidth),
      right: box.right - parseFloat(style.borderRightWidth),
      bottom: box.bottom - parseFloat(style.borderBottomWidth),
    };
    const textWide = field || text.right > inner.right + 1 || text.left < inner.left - 1;
    const textTall = field || text.bottom > inner.bottom + 1;
    const wide = el.scrollWidth > el.clientWidth + 1 && textWide;
    const clips = /(hidden|clip)/.test(style.overflowY) || style.webkitLineClamp !== 'none';
    const tall = clips && el.scrollHeight > el.clientHeight + 1 && textTall;
    if (wide || tall) overflowing.push(describe(el) + (wide ? ' wider than its box' : ' clipped lines') + ' (' + el.scrollWidth + 'x' + el.scrollHeight + ' in ' + el.clientWidth + 'x' + el.clientHeight + ')');
  }
  const key = /\\b(?:app|common|welcome|connect|profile|logIn|consent|errors)(?:\\.[A-Za-z0-9]+){2,4}\\b/g;
  const texts = [document.body.innerText];
  for (const el of document.querySelectorAll('[aria-label],[placeholder],[title],[alt]')) {
    for (const name of ['aria-label', 'placeholder', 'title', 'alt']) {
      const value = el.getAttribute(name);
      if (value) texts.push(value);
    }
  }
  const all = texts.join('\\n');
  return {
    dir: document.documentElement.dir,
    overflowing,
    keys: [...new Set(all.match(key) || [])],
    placeholders: [...new Set(all.match(/\\{\\{[A-Za-z0-9_]+\\}\\}/g) || [])],
  };
})()`;

async function inspect(page: PageDriver, locale: LocaleCode, screen: string, shell: RunningShell, desktop: Desktop): Promise<Finding[]> {
  console.log(`photographing ${locale}-${screen}`);
  await sleep(SETTLE_MS);
  await desktop.tool('import', ['-window', shell.window, join(OUT, `${locale}-${screen}.png`)]);
  const report = await page.evaluate<PageReport>(INSPECT);
  const findings: Finding[] = [];
  const wantDir = isRTL(locale) ? 'rtl' : 'ltr';
  if (report.dir !== wantDir) findings.push({ locale, screen, what: `dir is "${report.dir}", not ${wantDir}` });
  for (const item of report.overflowing) findings.push({ locale, screen, what: `overflow: ${item}` });
  for (const key of report.keys) findings.push({ locale, screen, what: `table key shown: ${key}` });
  for (const name of report.placeholders) findings.push({ locale, screen, what: `placeholder left: ${name}` });
  return findings;
}

/** The locale as a member picks it: the stored choice (against the device locale already seen), then a fresh start of the page. */
async function chooseLocale(page: PageDriver, controller: ShellController, locale: LocaleCode, startPath: string): Promise<void> {
  const code = `(() => { localStorage.setItem(${JSON.stringify(StorageKeys.locale)}, ${JSON.stringify(locale)}); setTimeout(() => location.replace(${JSON.stringify(START_PAGE)}), 0); return true; })()`;
  // A page that is still busy starting (fonts of a new script, say) may miss one call: ask again.
  for (let attempt = 1; ; attempt += 1) {
    const since = controller.events.length;
    try {
      await controller.evaluate(code, controller.currentPage(), 15_000);
      await controller.waitForType('load', 20_000, since);
      await page.waitForPath(startPath);
      return;
    } catch (error) {
      if (attempt === 3) throw error;
      await sleep(2_000);
    }
  }
}

/** Moves the client's router to a path without leaving the page. */
async function visit(page: PageDriver, path: string): Promise<void> {
  await page.evaluate(`(() => { history.pushState(null, '', ${JSON.stringify(path)}); dispatchEvent(new PopStateEvent('popstate')); return true; })()`);
  await page.waitForPath(path);
}

async function main(): Promise<void> {
  mkdirSync(OUT, { recursive: true });
  const release = await holdShellPorts();
  const backend = await startBakedBackend();
  const desktop = await Desktop.start('keyring');
  const controller = await ShellController.start();
  const page = driver(controller);
  const findings: Finding[] = [];
  try {
    const home = desktop.home();
    const shell = await startShell(desktop, controller, home, [], BINARIES.webClient, START_TIMEOUT_MS);
    await page.waitForPath(WELCOME.path);
    // The start stores the device locale it saw; a stored choice counts only next to it.
    await waitUntil(
      async () => (await page.evaluate<string | null>(`localStorage.getItem(${JSON.stringify(StorageKeys.deviceLocale)})`)) ?? undefined,
      'the device locale',
    );

    for (const locale of LOCALES) {
      await chooseLocale(page, controller, locale, WELCOME.path);
      findings.push(...(await inspect(page, locale, WELCOME.name, shell, desktop)));
    }

    // Sign up in English, the way the onboarding test does, then seed a reading for the member.
    await chooseLocale(page, controller, 'en', WELCOME.path);
    await registerThroughUi(page, 'Locale Shots');
    await page.waitForPath('/');
    const playerId = await waitUntil(
      async () => (await page.evaluate<string | null>(`localStorage.getItem(${JSON.stringify(StorageKeys.playerId)})`)) ?? undefined,
      'the player id',
    );
    // A reading shows its layers once the engine counts as set up (birth data entered).
    await backend.control('PUT', `/players/${encodeURIComponent(playerId)}/orvantance`, {
      engines: [{ key: 'Astrology', group: 'birthChart', inputs: ['birthChart'], isSetUp: true }],
    });
    await backend.control('PUT', `/players/${encodeURIComponent(playerId)}/orvantance/readings/Astrology`, { state: 'ready' });

    for (const locale of LOCALES) {
      await chooseLocale(page, controller, locale, '/');
      for (const screen of SIGNED_IN) {
        await visit(page, screen.path);
        findings.push(...(await inspect(page, locale, screen.name, shell, desktop)));
      }
    }
  } finally {
    await controller.close();
    await desktop.stop();
    await backend.stop();
    release();
  }

  console.log(`Screens in ${OUT}`);
  if (findings.length === 0) console.log('No findings.');
  for (const f of findings) console.log(`${f.locale}\t${f.screen}\t${f.what}`);
}

main().catch((error: unknown) => {
  console.error(error);
  process.exitCode = 1;
});
