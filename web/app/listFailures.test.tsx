// Lists whose further page or whose fetch again fails: the rows stay, the failure is told with
// them, and the next answer that comes takes the line away.
import { fireEvent, screen, waitFor } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import * as circles from '../api/circles.ts';
import { renderOver } from '../test/oddScreens.tsx';
import { M, screenCaseNamed, STORE_ANSWERS } from '../test/oddScreenCases.tsx';
import { circleSample, connectionSample, matchSample, memberSample, notificationSample, sampleOf, sessionRecordSample } from '../test/readerSamples.ts';
import { pressShowMore, showMoreButton } from '../test/showMore.ts';
import { useTestBackend } from '../test/testBackend.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
vi.setConfig({ testTimeout: 30_000 });

const FIRST = 'Row one';
const NEXT = 'Row two';
const LOST = { status: 500, body: { error: 'Page lost', code: 'page_lost' } };

const combinedMember = sampleOf(circles.readCombinedMember) as typeof memberSample;

interface FailingList {
  screen: string;
  /** The list's own call; its answers are pages of `row(name)`. */
  path: string;
  row(name: string, n: number): unknown;
  /** What a page holds beside its rows. */
  extra?: Record<string, unknown>;
  /** How the screen words the failure: the server's words unless it has its own text. */
  told?: RegExp;
  /** What the member opens first, where the list is a sheet of the screen. */
  open?: () => Promise<void>;
  /** The list's own "Show more", where it has a label of its own. */
  more?: string;
}

const LISTS: FailingList[] = [
  { screen: 'the connections tab', path: `${M}/connections`, row: (name, n) => ({ ...connectionSample, id: `k-${n}`, other: { id: `i-${n}`, nickname: name, imageUrl: null } }) },
  { screen: 'the circles tab', path: `${M}/circles`, row: (name, n) => ({ ...circleSample, id: `c-${n + 10}`, name, myRole: 'Member' }) },
  { screen: 'the notifications', path: `${M}/notifications`, row: (name, n) => ({ ...notificationSample, id: `n-${n}`, title: name }), extra: { unread: 0, unreadRealLife: 0 }, told: /could not be loaded/ },
  { screen: 'open matches', path: `${M}/orvantance`, row: (name, n) => ({ ...matchSample, id: `m-${n}`, other: { id: `i-${n}`, nickname: name, imageUrl: null } }) },
  { screen: 'conversations', path: `${M}/talk/sessions`, row: (name, n) => ({ ...sessionRecordSample, id: `s-${n}`, name }) },
  { screen: 'a circle', path: `${M}/circles/c-1/members`, row: (name, n) => ({ ...memberSample, playerId: `p-${n + 10}`, identity: { id: `i-${n}`, nickname: name } }) },
  { screen: 'combined circles', path: `${M}/circles/combined/members`, row: (name, n) => ({ ...combinedMember, playerId: `p-${n + 10}`, identity: { id: `i-${n}`, nickname: name } }) },
  {
    screen: 'a circle',
    path: `${M}/connections`,
    row: (name, n) => ({ ...connectionSample, id: `k-${n}`, otherPlayerId: `p-${n + 10}`, other: { id: `i-${n}`, nickname: name, imageUrl: null } }),
    // The picker of the member's people, over the circle.
    open: async () => void fireEvent.click(await screen.findByRole('button', { name: 'Add from your people' })),
    more: 'Show more of your people',
  },
];

describe('a further page that fails', () => {
  it.each(LISTS)('$screen ($path): keeps the rows and says why nothing more came, until a page comes', async (list) => {
    const screenCase = screenCaseNamed(list.screen);
    const told = list.told ?? /Page lost/;
    const { token } = await backend.createPlayer({ nickname: 'Ann' });
    const page = (name: string, n: number, nextCursor: string | null) => ({ ...list.extra, items: [list.row(name, n)], nextCursor });
    const answers = { ...STORE_ANSWERS, ...screenCase.answers, [`GET ${list.path}`]: page(FIRST, 1, 'more') };
    const moreButton = () => (list.more ? (screen.queryByRole('button', { name: list.more }) as HTMLButtonElement | null) : showMoreButton());
    const showMore = () => (list.more ? fireEvent.click(screen.getByRole('button', { name: list.more })) : pressShowMore());
    const run = await renderOver(backend, token, screenCase, answers, {
      then: async () => {
        await list.open?.();
        await screen.findAllByText(FIRST);
        expect(screen.queryByText(told)).toBeNull();
        // The next page fails once, then comes.
        await backend.canned({ method: 'GET', path: list.path, ...LOST, times: 1 });
        await backend.canned({ method: 'GET', path: list.path, status: 200, body: page(NEXT, 2, null) });
        showMore();
        expect((await screen.findByText(told)).closest('[role=alert]')).not.toBeNull();
        expect(screen.getAllByText(FIRST).length).toBeGreaterThan(0);
        await waitFor(() => expect(moreButton()?.disabled).toBe(false));
        showMore();
        await screen.findAllByText(NEXT);
        expect(screen.queryByText(told)).toBeNull();
        expect(screen.getAllByText(FIRST).length).toBeGreaterThan(0);
      },
    });
    expect(run.crashed).toBe(false);
  });
});

const press = (name: string) => fireEvent.click(screen.getAllByRole('button', { name })[0] as HTMLElement);

interface FailingRefresh {
  name: string;
  screen: string;
  /** The call that the screen makes again, and that fails once. */
  path: string;
  /** What the screen shows of that call's answer. */
  shown: string;
  /** The member's press after which the screen asks again; answered as `answers` say. */
  again(): void;
  answers?: Record<string, unknown>;
}

const REFRESHES: FailingRefresh[] = [
  { name: "the circles tab's combined groups", screen: 'the circles tab', path: `${M}/circles/combined`, shown: 'All family circles', again: () => press('Refresh') },
  { name: "the circles tab's suggestions", screen: 'the circles tab', path: `${M}/circles/suggested`, shown: 'Are you at Corner?', again: () => press('Refresh') },
  { name: 'the connections tab', screen: 'the connections tab', path: `${M}/connections`, shown: 'Bo', again: () => press('Refresh') },
  {
    name: "a circle's introductions",
    screen: 'a circle',
    path: `${M}/circles/c-1/introductions`,
    shown: 'Your introduction',
    // Taking part answers with the circle, not the introductions: they are fetched again.
    again: () => fireEvent.click(screen.getByRole('switch', { name: /Take part/ })),
    answers: { [`POST ${M}/circles/c-1/introductions/opt-in`]: { ...circleSample, introductionsOptIn: false } },
  },
  {
    name: "an identity's trusted members",
    screen: 'an identity',
    path: `${M}/identities/i-1/access`,
    shown: 'Bo',
    again: () => press('Take back'),
    answers: { [`DELETE ${M}/identities/i-1/access/p-2`]: {} },
  },
];

describe('a fetch again that fails', () => {
  it.each(REFRESHES)('$name: keeps what it shows and says why it is not new, until an answer comes', async (refresh) => {
    const screenCase = screenCaseNamed(refresh.screen);
    const { token } = await backend.createPlayer({ nickname: 'Ann' });
    const run = await renderOver(backend, token, screenCase, { ...STORE_ANSWERS, ...screenCase.answers, ...refresh.answers }, {
      then: async () => {
        await screen.findAllByText(refresh.shown);
        expect(screen.queryByText(/Page lost/)).toBeNull();
        await backend.canned({ method: 'GET', path: refresh.path, ...LOST, times: 1 });
        refresh.again();
        expect((await screen.findByText(/Page lost/)).closest('[role=alert]')).not.toBeNull();
        expect(screen.getAllByText(refresh.shown).length).toBeGreaterThan(0);
        await waitFor(() => expect(screen.queryAllByRole('button', { busy: true })).toHaveLength(0));
        refresh.again();
        await waitFor(() => expect(screen.queryByText(/Page lost/)).toBeNull());
        expect(screen.getAllByText(refresh.shown).length).toBeGreaterThan(0);
      },
    });
    expect(run.crashed).toBe(false);
  });
});
