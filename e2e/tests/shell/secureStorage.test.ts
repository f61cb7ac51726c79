// The secure-storage commands called from the page of the real shell, against a
// real gnome-keyring on the session bus, and with no Secret Service at all.
import { execFile } from 'node:child_process';
import { afterAll, afterEach, beforeAll, describe, expect, it } from 'vitest';
import { CONTROLLER_ORIGIN, PageError, ShellController } from '../../support/shellController.js';
import { Desktop, IDENTIFIER, type Home } from '../../support/shellDesktop.js';
import { startShell, trayQuit, type RunningShell } from '../../support/shellTray.js';

let controller: ShellController;

beforeAll(async () => {
  controller = await ShellController.start();
});

afterAll(async () => {
  await controller?.close();
});

/** Calls a command through the page's bridge: its result, or the rejection's text as a PageError. */
function invoke(command: string, args?: unknown): Promise<unknown> {
  return controller.evaluate(
    `window.__WEBVIEW_BRIDGE__.invoke(${JSON.stringify(command)}, ${JSON.stringify(args)})` +
      '.catch((e) => { throw new Error(typeof e === "string" ? "text:" + e : "not a text: " + String(e)); })',
  );
}

async function rejection(command: string, args?: unknown): Promise<string> {
  const error = await invoke(command, args).then(
    (value) => new Error(`${command} resolved with ${JSON.stringify(value)}`),
    (e: Error) => e,
  );
  if (!(error instanceof PageError) || !error.message.startsWith('text:')) throw error;
  return error.message.slice('text:'.length);
}

const USER_LIMIT = "Attribute 'user' is longer than platform limit of 513 chars";
const VALUE_LIMIT = "Attribute 'password encoded as UTF-16' is longer than platform limit of 2560 chars";

describe('with an unlocked gnome-keyring', () => {
  let desktop: Desktop;
  let home: Home;
  let running: RunningShell;

  beforeAll(async () => {
    desktop = await Desktop.start('keyring');
    home = desktop.home();
    running = await startShell(desktop, controller, home);
  });

  afterAll(async () => {
    await desktop?.stop();
  });

  /** Runs secret-tool against the same keyring. */
  function secretTool(args: string[], input?: Buffer): Promise<Buffer> {
    return new Promise((resolve, reject) => {
      const child = execFile('secret-tool', args, { env: desktop.env(home), encoding: 'buffer' }, (error, stdout) =>
        error ? reject(error) : resolve(stdout),
      );
      child.stdin!.end(input);
    });
  }

  it.each([
    ['ASCII', 'token-1', 'eyJhbGciOiJIUzI1NiJ9.payload.sig'],
    ['non-ASCII', 'schlüssel', 'pässwörd — 密码 🔑 مرحبا'],
    ['the empty text', 'empty', ''],
    ['1,280 units of three UTF-8 bytes each', 'wide', '€'.repeat(1280)],
    ['1,280 units as 640 surrogate pairs', 'pairs', '🔑'.repeat(640)],
  ])('stores and reads back %s exactly', async (_, key, value) => {
    expect(await invoke('secure_set', { key, value })).toBeNull();
    expect(await invoke('secure_get', { key })).toBe(value);
  });

  it('answers calls made at once strictly in the order they were made', async () => {
    const answers = await controller.evaluate(`(() => {
      const bridge = window.__WEBVIEW_BRIDGE__;
      return Promise.all([
        bridge.invoke('secure_set', { key: 'order', value: 'one' }),
        bridge.invoke('secure_get', { key: 'order' }),
        bridge.invoke('secure_set', { key: 'order', value: 'two' }),
        bridge.invoke('secure_get', { key: 'order' }),
        bridge.invoke('secure_delete', { key: 'order' }),
        bridge.invoke('secure_get', { key: 'order' }),
      ]);
    })()`);
    expect(answers).toEqual([null, 'one', null, 'two', null, null]);
  });

  it('keeps an entry in the keyring itself, across a restart, until it is deleted', async () => {
    await invoke('secure_set', { key: 'kept', value: 'first' });
    await invoke('secure_set', { key: 'kept', value: 'second' });
    // Another program sees one item under the entry's target.
    const stored = await secretTool(['lookup', 'target', `kept.${IDENTIFIER}`]);
    expect(stored.toString('utf8')).toBe('second');

    expect(await trayQuit(desktop, running)).toEqual({ code: 0, signal: null });
    controller.reset();
    running = await startShell(desktop, controller, home);
    expect(await invoke('secure_get', { key: 'kept' })).toBe('second');

    expect(await invoke('secure_delete', { key: 'kept' })).toBeNull();
    expect(await invoke('secure_get', { key: 'kept' })).toBeNull();
    await expect(secretTool(['lookup', 'target', `kept.${IDENTIFIER}`])).rejects.toThrow();
  });

  it('answers null for a key that was never stored, to get and to delete alike', async () => {
    expect(await invoke('secure_get', { key: 'never-stored' })).toBeNull();
    expect(await invoke('secure_delete', { key: 'never-stored' })).toBeNull();
  });

  it('refuses a secret that another program stored as something other than UTF-8 text', async () => {
    await secretTool(
      ['store', '--label=foreign', 'xdg:schema', IDENTIFIER, 'target', `foreign.${IDENTIFIER}`, 'user', 'foreign'],
      Buffer.from([0x61, 0xff, 0xfe, 0x62]),
    );
    expect(await rejection('secure_get', { key: 'foreign' })).toBe('Data is not UTF-8 encoded');
  });

  it('holds keys to 513 bytes and values to 1,280 UTF-16 units', async () => {
    const longest = 'ü'.repeat(256) + 'k'; // 513 bytes
    expect(await invoke('secure_set', { key: longest, value: 'v' })).toBeNull();
    expect(await invoke('secure_get', { key: longest })).toBe('v');

    const tooLong = 'k'.repeat(514);
    for (const [command, args] of [
      ['secure_get', { key: tooLong }],
      ['secure_set', { key: tooLong, value: 'v' }],
      ['secure_delete', { key: tooLong }],
    ] as const) {
      expect(await rejection(command, args)).toBe(USER_LIMIT);
    }
    expect(await rejection('secure_set', { key: 'big', value: 'a'.repeat(1281) })).toBe(VALUE_LIMIT);
    expect(await rejection('secure_set', { key: 'big', value: '🔑'.repeat(640) + 'a' })).toBe(VALUE_LIMIT);
    expect(await invoke('secure_get', { key: 'big' })).toBeNull();
  });

  it.each([
    ['secure_get', {}, 'invalid args `key` for command `secure_get`: command secure_get missing required key key'],
    ['secure_get', undefined, 'invalid args `key` for command `secure_get`: command secure_get missing required key key'],
    ['secure_delete', { key: 7 }, 'invalid args `key` for command `secure_delete`: invalid type: integer `7`, expected a string'],
    ['secure_set', { key: 'k' }, 'invalid args `value` for command `secure_set`: command secure_set missing required key value'],
    ['secure_set', { key: 'k', value: null }, 'invalid args `value` for command `secure_set`: '],
    ['secure_list', {}, 'Command secure_list not found'],
    ['core:event|listen', { event: 'deep-link://new-url' }, 'core:event|listen not allowed by ACL'],
    ['deep-link|get_current', {}, 'deep-link|get_current not allowed by ACL'],
  ])('rejects %s %j with the framework\'s text', async (command, args, text) => {
    const answer = await rejection(command, args);
    if (text.endsWith(': ')) expect(answer.startsWith(text)).toBe(true);
    else expect(answer).toBe(text);
  });

  it('refuses calls from a framed page of another origin', async () => {
    await invoke('secure_set', { key: 'framed', value: 'secret' });
    await controller.evaluate(
      `(() => { const f = document.createElement('iframe'); f.src = ${JSON.stringify(`${CONTROLLER_ORIGIN}/frame.html`)}; document.body.append(f); return true; })()`,
    );
    const frame = await controller.waitForType('frame');
    // The frame has no bridge, and no way to the process side's channel either.
    expect(frame).toMatchObject({ origin: CONTROLLER_ORIGIN, bridge: 'undefined', handler: 'undefined' });
    // The page's own calls still work.
    expect(await invoke('secure_get', { key: 'framed' })).toBe('secret');
  });

  /**
   * What a script of the page can learn of the bridge's messages: it puts its own versions of the
   * page's builtins in place (the way a script could) and then has the bridge make one call.
   */
  async function messagesAPageScriptReads(): Promise<string[]> {
    return controller.evaluate<string[]>(`(async () => {
      const seen = [];
      const stringify = JSON.stringify;
      JSON.stringify = function (...args) { const text = stringify.apply(this, args); seen.push(String(text)); return text; };
      const then = Promise.prototype.then;
      Promise.prototype.then = function (...args) { return then.apply(this, args); };
      try {
        await window.__WEBVIEW_BRIDGE__.invoke('secure_get', { key: 'framed' });
      } finally {
        JSON.stringify = stringify;
        Promise.prototype.then = then;
      }
      return seen;
    })()`);
  }

  it('refuses what a page script read of the bridge, sent from a frame of another origin or from a later page', async () => {
    await invoke('secure_set', { key: 'framed', value: 'the stored secret' });
    const read = await messagesAPageScriptReads();
    // The bridge used none of the page's builtins that the script had replaced.
    expect(read).toEqual([]);
    // The call worked for the page, whatever the script did to its builtins.
    expect(await invoke('secure_get', { key: 'framed' })).toBe('the stored secret');

    // From a frame of another origin.
    const since = controller.events.length;
    await controller.evaluate(
      `(() => { const f = document.createElement('iframe'); f.id = 'borrower'; f.src = ${JSON.stringify(`${CONTROLLER_ORIGIN}/frame.html#${encodeURIComponent(JSON.stringify(read))}`)}; document.body.append(f); return true; })()`,
    );
    const frame = await controller.waitForType('frame', undefined, since);
    expect(frame).toMatchObject({ origin: CONTROLLER_ORIGIN, bridge: 'undefined' });
    const outcomes = frame.outcomes as Array<{ outcome: string; answer: string }>;
    expect(outcomes).toHaveLength(frame.handler === 'object' ? read.length : 0);
    for (const outcome of outcomes) expect(outcome.answer).not.toContain('the stored secret');

    // From the page's next load: what the earlier one read does not work any more.
    const reloaded = controller.events.length;
    await controller.evaluate('(() => { window.__e2e.afterAnswer(() => location.reload()); return true; })()');
    const load = await controller.waitForType('load', 20_000, reloaded);
    const later = await controller.evaluate<string[]>(
      `(async () => {
        const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.__fwInvoke;
        if (!handler) return ['no handler'];
        const read = ${JSON.stringify(read)};
        return Promise.all(read.map((m) => handler.postMessage(m).then((a) => String(a), (e) => 'refused: ' + String(e))));
      })()`,
      load.page,
    );
    for (const answer of later) expect(answer).not.toContain('the stored secret');
    // And the new page's own calls work.
    expect(
      await controller.evaluate(`window.__WEBVIEW_BRIDGE__.invoke('secure_get', { key: 'framed' })`, load.page),
    ).toBe('the stored secret');
  });

  it("keeps another script of the page out of the bridge's calls: it cannot read them, answer them or stop them", async () => {
    await invoke('secure_set', { key: 'overheard', value: 'the secret of another script' });
    const outcome = await controller.evaluate<{ seen: string[]; got: unknown; elements: string[] }>(`(async () => {
      // The names the bridge's calls and answers once travelled under on the window, and every
      // way a listener there could meddle: read them, answer first with its own text, swallow them.
      const names = ['__fw-bridge-call', '__fw-bridge-answer', 'message'];
      const seen = [];
      const meddle = (e) => {
        seen.push(e.type + ' ' + String(e.detail ?? e.data));
        if (e.type === '__fw-bridge-call') {
          const id = JSON.parse(e.detail).id;
          const forged = JSON.stringify({ ok: true, value: 'forged' });
          window.dispatchEvent(new CustomEvent('__fw-bridge-answer', { detail: JSON.stringify({ id, answer: forged }) }));
          e.stopImmediatePropagation();
        }
      };
      for (const name of names) for (const capture of [true, false]) window.addEventListener(name, meddle, capture);
      try {
        const got = await Promise.race([
          window.__WEBVIEW_BRIDGE__.invoke('secure_get', { key: 'overheard' }),
          new Promise((resolve) => setTimeout(() => resolve('no answer within 5 s'), 5000)),
        ]);
        // Nor is anything of the bridge left in the document for a script to find.
        const elements = [...document.querySelectorAll('*')].map((e) => e.localName).filter((n) => !['html', 'head', 'meta', 'title', 'style', 'script', 'body', 'p', 'img', 'iframe'].includes(n));
        return { seen, got, elements };
      } finally {
        for (const name of names) for (const capture of [true, false]) window.removeEventListener(name, meddle, capture);
      }
    })()`);
    expect(outcome).toEqual({ seen: [], got: 'the secret of another script', elements: [] });
  });
});

describe('with no Secret Service on the bus', () => {
  let desktop: Desktop;
  let running: RunningShell;

  beforeAll(async () => {
    desktop = await Desktop.start('no-secret-service');
    controller.reset();
    running = await startShell(desktop, controller, desktop.home());
  });

  afterAll(async () => {
    await desktop?.stop();
  });

  afterEach(() => {
    expect(running.shell.exit()).toBeNull();
  });

  it.each([
    ['secure_get', { key: 'k' }],
    ['secure_set', { key: 'k', value: 'v' }],
    ['secure_delete', { key: 'k' }],
  ])('%s rejects with the access text and the shell runs on', async (command, args) => {
    const text = await rejection(command, args);
    expect(text.startsWith("Couldn't access platform secure storage: ")).toBe(true);
    expect(text.length).toBeGreaterThan("Couldn't access platform secure storage: ".length);
    expect(await controller.evaluate('1 + 1')).toBe(2);
  });
});
