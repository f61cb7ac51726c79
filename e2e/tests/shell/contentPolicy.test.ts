// The content security policy of the real web client in the real shell: what a page did not
// bring itself (an injected inline script, a script of another origin, a plugin, a frame or a
// connection to an origin the policy does not list) is refused, and the areas of the client
// work under it without one refusal. (The shell's other web-client suites run under the same
// policy, and the page driver reports every refusal as a console error.)
import { readdirSync } from 'node:fs';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { REPO_ROOT } from '../../support/shellDesktop.js';
import { registerThroughUi, useWebClientSuite } from '../../support/shellWebClient.ts';

const suite = useWebClientSuite('keyring');

const UNLISTED = 'http://127.0.0.1:47998';

describe('the content security policy in the shell', () => {
  it('refuses scripts, plugins, frames and connections the page did not bring', async () => {
    await suite.launch(suite.desktop.home());
    await suite.page.waitForPath('/onboarding/welcome');
    const backend = JSON.stringify(suite.backend.origin);
    const outcome = await suite.page.evaluate<Record<string, unknown>>(`(async () => {
      const seen = [];
      document.addEventListener('securitypolicyviolation', (e) => seen.push(e.effectiveDirective));
      const inline = document.createElement('script');
      inline.textContent = 'window.__injected = "inline script"';
      document.head.append(inline);
      const handler = document.createElement('img');
      handler.setAttribute('onerror', 'window.__injected = "event handler"');
      handler.src = 'app://localhost/no-such-picture-anywhere.png?' + Math.random();
      document.body.append(handler);
      const foreign = document.createElement('script');
      foreign.src = ${backend} + '/injected.js';
      document.head.append(foreign);
      const plugin = document.createElement('object');
      plugin.data = 'app://localhost/favicon.ico';
      plugin.type = 'application/x-shockwave-flash';
      document.body.append(plugin);
      const frame = document.createElement('iframe');
      frame.src = ${JSON.stringify(`${UNLISTED}/framed.html`)};
      document.body.append(frame);
      const fetched = await fetch(${JSON.stringify(`${UNLISTED}/data`)}).then(() => 'answered', () => 'refused');
      await new Promise((resolve) => setTimeout(resolve, 1000));
      for (const node of [inline, handler, foreign, plugin, frame]) node.remove();
      return { injected: window.__injected ?? null, fetched, seen: [...new Set(seen)].sort() };
    })()`);
    expect(outcome).toMatchObject({ injected: null, fetched: 'refused' });
    expect(outcome.seen).toEqual(expect.arrayContaining(['script-src-elem', 'connect-src', 'frame-src', 'object-src']));
    expect(outcome.seen).toEqual(expect.arrayContaining([expect.stringMatching(/^script-src/)]));
    // The backend never heard of the script it was to serve.
    const log = (await suite.backend.control('GET', '/requests')) as Array<{ path: string }>;
    expect(log.filter((r) => r.path === '/injected.js')).toEqual([]);
  });

  it('comes with every page of the client, every route address and every file the page loads', async () => {
    await suite.launch(suite.desktop.home());
    await suite.page.waitForPath('/onboarding/welcome');
    const pages = readdirSync(join(REPO_ROOT, 'web-build'), { recursive: true, encoding: 'utf8' })
      .filter((file) => file.endsWith('.html'))
      .map((file) => `/${file}`);
    expect(pages.length).toBeGreaterThan(20);
    const routes = ['/', '/circles', '/join/abcdefghijklmnopqrstuvwx', '/circle/c-1', '/talk/conversation?kind=circle&id=c-1'];
    const policies = await suite.page.evaluate<Record<string, string | null>>(`(async () => {
      const files = [...document.querySelectorAll('script[src], link[rel=stylesheet], link[rel=modulepreload]')].map((e) => e.getAttribute('src') || e.getAttribute('href'));
      const seen = {};
      for (const path of [...${JSON.stringify([...pages, ...routes])}, ...files]) {
        const answer = await fetch(encodeURI(path), { cache: 'no-store' });
        seen[path] = answer.ok ? answer.headers.get('content-security-policy') : 'status ' + answer.status;
      }
      return seen;
    })()`);
    const policy = policies['/index.html'] ?? '';
    expect(policy.split('; ')).toEqual(
      expect.arrayContaining([
        "default-src 'self'",
        // The driver of these tests runs the scripts it is sent by eval; the program ships
        // without it (the context's own tests hold the shipped policy).
        expect.stringMatching(/^script-src 'self' 'unsafe-eval'( 'sha256-[A-Za-z0-9+/=]+')*$/),
        "object-src 'none'",
        expect.stringMatching(/^frame-src http:\/\/127\.0\.0\.1:\d+( \S+)*$/),
        expect.stringMatching(/^connect-src .*wss:\/\/\*\.stream-io-api\.com/),
      ]),
    );
    expect(Object.entries(policies).filter(([, served]) => served !== policy)).toEqual([]);
  });

  it('lets every tab and the screens of the other areas work without one refusal', async () => {
    const running = await suite.launch(suite.desktop.home());
    const { page, controller } = suite;
    await registerThroughUi(page, 'Policy Walker');
    await page.waitForText('Meet in real life');
    const walk: Array<[string, string]> = [
      ['Connections', '/connections'],
      ['Orvantance', '/orvantance'],
      ['Circles', '/circles'],
      ['Identity', '/identity'],
      ['Connect', '/'],
    ];
    for (const [tab, path] of walk) {
      await page.press(tab);
      await page.waitForPath(path);
      // Long enough for the screen's requests to be answered and its pictures shown.
      await new Promise((resolve) => setTimeout(resolve, 1_000));
    }
    await page.evaluate('[...document.querySelectorAll("button, a")].find((b) => b.textContent.startsWith("Meet in real life")).click()');
    await page.waitForPath('/nearby');
    await new Promise((resolve) => setTimeout(resolve, 1_500));
    // The screens of the other areas, each reached as a link inside the client would.
    for (const path of ['/account', '/notifications', '/barcode/show', '/barcode/scan', '/circle/create', '/orvantance/settings', '/sharing', '/talk/sessions']) {
      await page.evaluate(`(() => { history.pushState(null, "", ${JSON.stringify(path)}); dispatchEvent(new PopStateEvent("popstate")); return true; })()`);
      await page.waitForPath(path);
      await new Promise((resolve) => setTimeout(resolve, 1_500));
    }
    expect(controller.eventsOf('console-error').filter((e) => e.page === running.page)).toEqual([]);
  }, 90_000);
});
