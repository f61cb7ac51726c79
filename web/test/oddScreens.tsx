// Test support only: a screen rendered over answers of odd shapes, and what it must never show.
import { act, cleanup, screen } from '@testing-library/react';
import fc from 'fast-check';
import type { ComponentType } from 'react';
import { describe, expect, it, vi } from 'vitest';
import { BarcodesProvider } from '../codes/barcodes.tsx';
import { CirclesProvider } from '../circles/circles.tsx';
import { ConnectionsProvider } from '../connections/connections.tsx';
import { NotificationsProvider } from '../notifications/notifications.tsx';
import { PresenceProvider } from '../presence/presence.tsx';
import { ProximityProvider } from '../proximity/proximity.tsx';
import { RootError } from '../routing/RootError.tsx';
import { PushProvider } from '../state/push.tsx';
import { TalkProvider } from '../talk/talk.tsx';
import { LEAKED_TEXTS } from './leaks.ts';
import { oddAnswers, oddThroughout } from './oddAnswers.ts';
import { SAID_ATTRIBUTES, unfilledIn } from './unfilled.ts';
import { Where } from './renderCircleRoutes.tsx';
import { renderRoutes } from './renderRoutes.tsx';
import type { RunningTestBackend } from './testBackend.ts';
import type { TestRouter } from './testRouter.tsx';
import { storeSession } from './testSession.ts';
import { installFakeStorage, type FakeStorage } from './testStorage.ts';

/** Answers by `METHOD /path` (the query is not matched). */
export type Answers = Record<string, unknown>;

export interface ScreenCase {
  name: string;
  /** The route pattern and the address it is opened at. */
  route: string;
  at: string;
  Component: ComponentType;
  /** The screen's own answers; the member's stores get theirs from `storeAnswers`. */
  answers: Answers;
}

// Attributes made of the code's own names, not of what an answer holds.
const OWN_ATTRIBUTES = new Set(['class', 'style', 'data-testid']);

const STORES = [ConnectionsProvider, CirclesProvider, NotificationsProvider, PushProvider, PresenceProvider, BarcodesProvider, ProximityProvider, TalkProvider];

/**
 * Counts the calls still out, so that a test can tell when the screen has stopped asking and
 * what it shows is what the answers made of it.
 */
function countCalls(): { out: () => number } {
  const real = globalThis.fetch;
  let out = 0;
  vi.stubGlobal('fetch', async (...args: Parameters<typeof fetch>) => {
    out += 1;
    try {
      const response = await real(...args);
      // The body is read by the caller; cloned here so that "settled" waits for it too.
      await response.clone().text().catch(() => undefined);
      return response;
    } finally {
      out -= 1;
    }
  });
  return { out: () => out };
}

const pause = (ms: number) => act(() => new Promise<void>((resolve) => setTimeout(resolve, ms)));

/**
 * Waits until no call is out and nothing shows progress; a progress indicator that stays while
 * nothing is asked for (a screen waiting for a record that will not come) ends the wait too.
 */
async function settle(calls: { out: () => number }): Promise<void> {
  const until = Date.now() + 3_000;
  for (let quiet = 0; Date.now() < until; ) {
    await pause(10);
    quiet = calls.out() === 0 ? quiet + 1 : 0;
    if (quiet >= 2 && (quiet >= 30 || screen.queryAllByRole('progressbar').length === 0)) return;
  }
}

/** What of the page shows a leak: its text, an attribute, or an address it went to. */
function leaksOf(addresses: readonly string[]): string[] {
  const found: string[] = [];
  const check = (where: string, value: string) => {
    for (const leak of LEAKED_TEXTS) if (value.includes(leak)) found.push(`${where}: ${value.slice(0, 160)}`);
  };
  check('text', document.body.textContent ?? '');
  for (const element of document.body.querySelectorAll('*')) {
    for (const attribute of element.attributes) {
      if (!OWN_ATTRIBUTES.has(attribute.name)) check(`${element.tagName.toLowerCase()}[${attribute.name}]`, attribute.value);
    }
  }
  for (const address of addresses) check('address', decodeURIComponent(address.replace(/\+/g, ' ')));
  return found;
}

/** Sentences shown with a value left empty, in the page's text or in what is said of its elements. */
function unfilledOf(): string[] {
  const shown: string[] = [];
  for (const element of document.body.querySelectorAll('*')) {
    shown.push(element.textContent ?? '');
    for (const name of SAID_ATTRIBUTES) shown.push(element.getAttribute(name) ?? '');
  }
  return unfilledIn(shown);
}

export interface ScreenRun {
  crashed: boolean;
  leaks: string[];
  /** Sentences shown with a value left empty. */
  unfilled: string[];
  /** Warnings that two entries of a list came under one key. */
  sameKeys: string[];
  /** What the page showed, and every address it was at. */
  text: string;
  addresses: string[];
}

export interface RenderSteps {
  /** Before the screen starts: what an earlier page life left in storage. */
  prepare?: (storage: FakeStorage) => void;
  /** Once the screen has settled: what the member does, after which it settles again. */
  then?: (router: TestRouter) => Promise<void>;
}

/** Renders the screen signed in, over `answers` (the stores' and its own), and looks at what it shows. */
export async function renderOver(
  backend: RunningTestBackend,
  token: string,
  screenCase: Pick<ScreenCase, 'route' | 'at' | 'Component'>,
  answers: Answers,
  { prepare, then }: RenderSteps = {},
): Promise<ScreenRun> {
  await backend.control('DELETE', '/canned');
  await Promise.all(
    Object.entries(answers).map(([call, body]) => {
      const [method, path] = call.split(' ');
      return backend.canned({ method, path, status: 200, body });
    }),
  );
  const storage: FakeStorage = installFakeStorage();
  storeSession(storage, { playerId: 'p-1', token, nickname: 'Ann' });
  prepare?.(storage);
  const calls = countCalls();
  const errors = vi.spyOn(console, 'error').mockImplementation(() => undefined);
  const addresses: string[] = [];
  try {
    const router = renderRoutes(
      [
        { path: screenCase.route, Component: screenCase.Component, ErrorBoundary: RootError },
        { path: '*', Component: Where },
      ],
      screenCase.at,
      STORES,
    );
    router.subscribe(({ location }) => addresses.push(location.pathname + location.search));
    await settle(calls);
    if (then) {
      await then(router);
      await settle(calls);
    }
    addresses.push(router.state.location.pathname + router.state.location.search);
    return {
      crashed: screen.queryByTestId('root-error') !== null,
      leaks: leaksOf(addresses),
      unfilled: unfilledOf(),
      sameKeys: errors.mock.calls.filter((call) => String(call[0]).includes('same key')).map((call) => `the key ${String(call[1])} twice${String(call[2] ?? '').slice(0, 300)}`),
      text: document.body.textContent ?? '',
      addresses,
    };
  } finally {
    cleanup();
    errors.mockRestore();
    vi.unstubAllGlobals();
  }
}

/** For every answer, the valid one, or one with a few odd places, or one odd throughout. */
export function someOdd(answers: Answers): fc.Arbitrary<Answers> {
  const options = { json: true, spoken: true };
  const entries = Object.entries(answers).map(([call, sample]) => [call, fc.oneof(fc.constant(sample), oddAnswers(sample, options), oddThroughout(sample, options))] as const);
  return fc.record(Object.fromEntries(entries));
}

// A few renders per screen keep the table quick; ODD_SCREEN_RUNS asks for a deeper look.
const RUNS = Number(process.env.ODD_SCREEN_RUNS ?? 3);
const CLEAN = { crashed: false, leaks: [], unfilled: [], sameKeys: [] };

/**
 * The table: each screen over its valid answers, then over generated odd ones, shows no error
 * screen, and nothing it shows or opens holds a value that went through unread. `answers` are
 * those of the member's stores, under every screen.
 */
export function describeOddScreens(backend: RunningTestBackend, screens: readonly ScreenCase[], answers: Answers): void {
  describe('screens over answers of odd shapes', () => {
    it.each(screens)('$name: no error screen, and nothing shown or opened holds a value that went through unread', async (screenCase) => {
      const { token } = await backend.createPlayer({ nickname: 'Ann' });
      const valid = { ...answers, ...screenCase.answers };
      expect(await renderOver(backend, token, screenCase, valid)).toMatchObject(CLEAN);
      await fc.assert(
        fc.asyncProperty(someOdd(valid), async (odd) => {
          const { crashed, leaks, unfilled, sameKeys } = await renderOver(backend, token, screenCase, odd);
          expect({ crashed, leaks, unfilled, sameKeys }).toEqual(CLEAN);
        }),
        // Each try renders a screen: the seed and the answers of the first failure say enough.
        { numRuns: RUNS, endOnFailure: true },
      );
    });
  });
}
