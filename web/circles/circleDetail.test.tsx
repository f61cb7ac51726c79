import { act, fireEvent, screen, waitFor, within } from '@testing-library/react';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import { endSessionEra } from '../state/answerGuard.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { renderCircleRoutes, Where } from '../test/renderCircleRoutes.tsx';
import { callAs } from '../test/testMembers.ts';
import { HOUR_MS, storeSession } from '../test/testSession.ts';
import { installFakeStorage, type FakeStorage } from '../test/testStorage.ts';
import CircleDetailScreen from '../app/circle/[id]/index.tsx';
import { isInactive } from '../test/inactive.ts';
import { pressShowMore } from '../test/showMore.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
let storage: FakeStorage;
beforeEach(() => {
  storage = installFakeStorage();
});

function renderAt(path: string) {
  return renderCircleRoutes(
    [
      { path: '/circle/:id', Component: CircleDetailScreen },
      { path: '*', Component: Where },
    ],
    ['/circles', path],
  );
}

type Role = 'Owner' | 'Organizer' | 'Member';

interface Cast {
  owner: TestPlayer;
  organiser: TestPlayer;
  member: TestPlayer;
  circleId: string;
}

async function castOf(visibility: string): Promise<Cast> {
  const owner = await backend.createPlayer({ nickname: 'Olga' });
  const organiser = await backend.createPlayer({ nickname: 'Oren' });
  const member = await backend.createPlayer({ nickname: 'Mina' });
  const entry = (player: TestPlayer, role: Role) => ({ playerId: player.playerId, role, identity: { id: `id-${player.nickname}`, nickname: player.nickname } });
  const { id } = (await backend.control('POST', '/circles', {
    name: 'Rowers',
    type: 'Community',
    visibility,
    members: [entry(owner, 'Owner'), entry(organiser, 'Organizer'), entry(member, 'Member')],
  })) as { id: string };
  return { owner, organiser, member, circleId: id };
}

async function signIn(player: TestPlayer) {
  await backend.control('PUT', `/players/${player.playerId}/identities`, [{ nickname: player.nickname, isDefault: true }]);
  storeSession(storage, { playerId: player.playerId, token: player.token, nickname: player.nickname });
}

const rowOf = (nickname: string) => screen.getByRole('listitem', { name: nickname });
const listed = async (count: number) => waitFor(() => expect(screen.getAllByRole('listitem')).toHaveLength(count), { timeout: 10_000 });
const buttonsOn = (nickname: string) =>
  within(rowOf(nickname))
    .queryAllByRole('button')
    .slice(1) // the row itself, which opens a chat
    .map((b) => b.getAttribute('aria-label') ?? '');
const has = (name: string) => screen.queryByRole('button', { name }) !== null;

describe('circle detail: what each role may do', () => {
  const cases: Array<{ viewer: Role; visibility: string; edit: boolean; share: boolean; rows: Record<string, string[]> }> = [
    { viewer: 'Member', visibility: 'Public', edit: false, share: true, rows: { Olga: [], Oren: [] } },
    { viewer: 'Member', visibility: 'InviteOnly', edit: false, share: false, rows: { Olga: [], Oren: [] } },
    { viewer: 'Organizer', visibility: 'Public', edit: true, share: true, rows: { Olga: [], Mina: ['Remove'] } },
    { viewer: 'Organizer', visibility: 'Hidden', edit: true, share: true, rows: { Olga: [], Mina: ['Remove'] } },
    { viewer: 'Owner', visibility: 'Public', edit: true, share: true, rows: { Oren: ['Make member', 'Remove'], Mina: ['Make organizer', 'Remove'] } },
    { viewer: 'Owner', visibility: 'InviteOnly', edit: true, share: true, rows: { Oren: ['Make member', 'Remove'], Mina: ['Make organizer', 'Remove'] } },
  ];

  it.each(cases)('$viewer of a $visibility circle', async ({ viewer, visibility, edit, share, rows }) => {
    const cast = await castOf(visibility);
    const me = viewer === 'Owner' ? cast.owner : viewer === 'Organizer' ? cast.organiser : cast.member;
    await signIn(me);
    renderAt(`/circle/${cast.circleId}`);
    await listed(3);

    expect(has('Edit')).toBe(edit);
    expect(has('Add from your people')).toBe(edit);
    expect(has('Share')).toBe(share);
    expect(has('Leave circle')).toBe(true);
    expect(screen.queryByRole('button', { name: 'Join' })).toBeNull();
    for (const [nickname, expected] of Object.entries(rows)) expect(buttonsOn(nickname)).toEqual(expected);
    // The own row has no actions and cannot be pressed.
    expect(screen.getByText(new RegExp(`· you$`))).toBeTruthy();
  });

  it('lets a visitor join a public circle and tells them of an invite-only one', async () => {
    const open = await castOf('Public');
    const closed = await castOf('InviteOnly');
    const visitor = await backend.createPlayer({ nickname: 'Vera' });
    await signIn(visitor);
    const router = renderAt(`/circle/${closed.circleId}`);
    await screen.findByText('This circle is invite only. Ask an organizer to add you.', {}, { timeout: 10_000 });
    expect(has('Join')).toBe(false);
    expect(screen.queryByText('Who is here')).toBeNull();

    await act(() => router.navigate(`/circle/${open.circleId}`));
    const join = await screen.findByRole('button', { name: 'Join' }, { timeout: 10_000 });
    await waitFor(() => expect(isInactive(join)).toBe(false));
    fireEvent.click(join);
    await screen.findByText('You appear here as', {}, { timeout: 10_000 });
    await listed(4);
    expect(rowOf('Vera')).toBeTruthy();
    expect(screen.getByText(/^Member · since /)).toBeTruthy();
  });
});

describe('circle detail: member actions under their key', () => {
  it('runs one role change at a time, reloads the list, and keeps a failure under the member list', async () => {
    const cast = await castOf('InviteOnly');
    await signIn(cast.owner);
    renderAt(`/circle/${cast.circleId}`);
    await listed(3);

    const promote = within(rowOf('Mina')).getByRole('button', { name: /Make organizer/ });
    fireEvent.click(promote);
    fireEvent.click(promote);
    fireEvent.click(within(rowOf('Oren')).getByRole('button', { name: /Make member/ }));
    await waitFor(() => expect(buttonsOn('Mina')).toEqual(['Make member', 'Remove']), { timeout: 10_000 });
    const roleCalls = (await backend.requests()).filter((r) => r.method === 'POST' && r.path.endsWith('/role'));
    expect(roleCalls).toHaveLength(1);
    expect(buttonsOn('Oren')).toEqual(['Make member', 'Remove']);

    await backend.canned({ method: 'DELETE', path: `/api/mobile/circles/${cast.circleId}/members/${cast.organiser.playerId}`, status: 500, times: 1, body: { error: 'Not now.', code: 'busy' } });
    fireEvent.click(within(rowOf('Oren')).getByRole('button', { name: /Remove/ }));
    expect(await screen.findByText('Not now. (busy)', {}, { timeout: 10_000 })).toBeTruthy();
    // Only under the member list: the leave button's slot stays empty.
    expect(screen.getAllByRole('alert')).toHaveLength(1);
    expect(rowOf('Oren')).toBeTruthy();
  });

  it('fetches the circle again when an action is refused, so an organizer made a member elsewhere manages nothing any more', async () => {
    const cast = await castOf('InviteOnly');
    await signIn(cast.organiser);
    renderAt(`/circle/${cast.circleId}`);
    await listed(3);
    await waitFor(() => expect(buttonsOn('Mina')).toEqual(['Remove']), { timeout: 10_000 });
    await callAs(backend, cast.owner, 'POST', `circles/${cast.circleId}/members/${cast.organiser.playerId}/role`, { role: 'Member' });
    fireEvent.click(within(rowOf('Mina')).getByRole('button', { name: /Remove/ }));
    expect(await screen.findByText('Only organizers can do that. (not_organizer)', {}, { timeout: 10_000 })).toBeTruthy();
    // Fetched again at once, the circle says the member manages nothing here now.
    await waitFor(() => expect(buttonsOn('Mina')).toEqual([]), { timeout: 2000 });
    expect(screen.getByRole('listitem', { name: 'Mina' })).toBeTruthy();
  });

  // The sections with runners of their own (and the notifications of the screen's own) are
  // refused like any action: the member was removed meanwhile, and the circle must say so.
  it.each([
    ['letting members connect', 'Let members connect with you', async () => {
      fireEvent.click(screen.getByRole('button', { name: /Let members connect with you/ }));
      fireEvent.click(within(screen.getByRole('radiogroup', { name: 'Let members connect with you' })).getByRole('radio', { name: 'Off' }));
    }],
    ['the notifications', 'Notify me about messages', async () => fireEvent.click(screen.getByRole('switch', { name: 'Notify me about messages' }))],
    ['taking part in introductions', 'Take part', async () => fireEvent.click(screen.getByRole('switch', { name: 'Take part' }))],
  ])('fetches the circle again when a change of %s is refused, so a member removed meanwhile is shown out of it', async (_what, control, press) => {
    const cast = await castOf('InviteOnly');
    await signIn(cast.member);
    renderAt(`/circle/${cast.circleId}`);
    await listed(3);
    await screen.findByText(control);
    await callAs(backend, cast.owner, 'DELETE', `circles/${cast.circleId}/members/${cast.member.playerId}`);
    await press();
    await screen.findByText(/You are not in this circle/, {}, { timeout: 10_000 });
    await waitFor(() => expect(screen.queryByText(control)).toBeNull(), { timeout: 2000 });
  });

  it('shows "Leave circle" failures under it, and leaving goes back', async () => {
    const cast = await castOf('Public');
    await signIn(cast.owner);
    const router = renderAt(`/circle/${cast.circleId}`);
    fireEvent.click(await screen.findByRole('button', { name: 'Leave circle' }, { timeout: 10_000 }));
    // The owner cannot leave: the backend says why.
    expect(await screen.findByText(/The owner cannot leave.*\(owner_cannot_leave\)/, {}, { timeout: 10_000 })).toBeTruthy();
    expect(router.state.location.pathname).toBe(`/circle/${cast.circleId}`);
  });

  it('lets a member leave and goes back', async () => {
    const cast = await castOf('Public');
    await signIn(cast.member);
    renderAt(`/circle/${cast.circleId}`);
    fireEvent.click(await screen.findByRole('button', { name: 'Leave circle' }, { timeout: 10_000 }));
    expect(await screen.findByText('at /circles', {}, { timeout: 10_000 })).toBeTruthy();
  });
});

describe('circle detail: a member list larger than a page', () => {
  it('draws a page of members at a time however many the backend sends', async () => {
    const cast = await castOf('Public');
    await signIn(cast.member);
    const items = Array.from({ length: 120 }, (_, i) => ({
      playerId: `p-${i}`,
      identity: { id: `i-${i}`, nickname: `Rower ${i}` },
      role: 'Member',
      isMe: false,
      joinedUtc: '2026-01-01T00:00:00Z',
    }));
    const path = `/api/mobile/circles/${cast.circleId}/members`;
    await backend.canned({ method: 'GET', path, body: { items, nextCursor: null } });
    renderAt(`/circle/${cast.circleId}`);
    await listed(50);
    const asked = (await backend.requests()).filter((r) => r.path === path).length;
    pressShowMore();
    await listed(100);
    pressShowMore();
    await listed(120);
    expect(has('Show more')).toBe(false);
    expect((await backend.requests()).filter((r) => r.path === path).length).toBe(asked);
  });

  it('shows the next page of members whole once it is in', async () => {
    const owner = await backend.createPlayer({ nickname: 'Olga' });
    const entries = Array.from({ length: 60 }, (_, i) => ({ playerId: `p-${i}`, role: 'Member', identity: { id: `i-${i}`, nickname: `Rower ${i}` } }));
    const { id } = (await backend.control('POST', '/circles', { name: 'Rowers', type: 'Community', visibility: 'Public', members: [{ playerId: owner.playerId, role: 'Owner', identity: { id: 'id-Olga', nickname: 'Olga' } }, ...entries] })) as { id: string };
    await signIn(owner);
    renderAt(`/circle/${id}`);
    await listed(50);
    fireEvent.click(screen.getByRole('button', { name: 'Show more' }));
    await listed(61);
    expect(has('Show more')).toBe(false);
  });
});

describe('circle detail: chat with a member', () => {
  it('opens a conversation the talk area can open', async () => {
    const cast = await castOf('InviteOnly');
    await signIn(cast.member);
    const router = renderAt(`/circle/${cast.circleId}`);
    await listed(3);
    fireEvent.click(within(rowOf('Olga')).getAllByRole('button')[0] as HTMLElement);
    await waitFor(() => expect(router.state.location.pathname).toBe('/talk/conversation'), { timeout: 10_000 });
    const params = new URLSearchParams(router.state.location.search);
    const [identity] = (await callAs(backend, cast.member, 'GET', 'identities')) as Array<{ id: string }>;
    const opened = await callAs(backend, cast.member, 'POST', 'talk/open', { targetKind: params.get('kind'), targetId: params.get('id'), identityId: identity?.id, mode: 'Text', language: 'en' });
    expect(opened).toMatchObject({ targetName: 'Olga' });
  });
});

describe('circle detail: odd addresses', () => {
  it.each([
    ['a dot segment', '%2E%2E', 'Something went wrong. Please try again. (invalid_path_segment)'],
    ['a slash', 'a%2Fb', 'There is no such circle. (circle_not_found)'],
    ['a very long id', 'x'.repeat(5000), 'There is no such circle. (circle_not_found)'],
  ])('%s gives an error and a way back', async (_name, id, said) => {
    await signIn(await backend.createPlayer({ nickname: 'Vera' }));
    const router = renderAt(`/circle/${id}`);
    expect(await screen.findByText(said, {}, { timeout: 10_000 })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Back' }));
    await waitFor(() => expect(router.state.location.pathname).toBe('/circles'));
  });

  it("tells another member's hidden circle apart from nothing only by the backend's word", async () => {
    const cast = await castOf('Hidden');
    await signIn(await backend.createPlayer({ nickname: 'Vera' }));
    renderAt(`/circle/${cast.circleId}`);
    expect(await screen.findByText('There is no such circle. (circle_not_found)', {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.queryByText('Rowers')).toBeNull();
    expect(screen.getByRole('button', { name: 'Back' })).toBeTruthy();
  });
});

describe('circle detail: records the backend words oddly', () => {
  /** A visitor opening a public circle that the backend answers with these fields. */
  async function visitorSees(fields: Record<string, unknown>) {
    const cast = await castOf('Public');
    await signIn(await backend.createPlayer({ nickname: 'Vera' }));
    const body = { id: cast.circleId, name: 'Rowers', type: 'Event', visibility: 'Public', memberCount: 3, createdUtc: '2026-01-01T00:00:00Z', canManage: false, ...fields };
    await backend.canned({ method: 'GET', path: `/api/mobile/circles/${cast.circleId}`, body });
    renderAt(`/circle/${cast.circleId}`);
    await screen.findByText('Rowers', {}, { timeout: 10_000 });
    return cast;
  }

  it('shows a date that does not read as one as missing', async () => {
    await visitorSees({ startsAt: 'next spring', endsAt: '2026-09-14T04:00:00Z' });
    expect(screen.getByText(/^Until .*2026/)).toBeTruthy();
    expect(screen.queryByText(/next spring|Invalid/)).toBeNull();
  });

  it('takes a role of null for no membership: a way in, and nothing only members see', async () => {
    await visitorSees({ myRole: null });
    expect(await screen.findByRole('button', { name: 'Join' })).toBeTruthy();
    expect(has('Leave circle')).toBe(false);
    expect(screen.queryByText('Who is here')).toBeNull();
    expect(screen.queryByText('You appear here as')).toBeNull();
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(screen.queryByRole('alert')).toBeNull();
    expect((await backend.requests()).filter((r) => r.path.endsWith('/members'))).toEqual([]);
  });

  it.each([
    ['no visibility', { visibility: null }],
    ['a visibility that is no text', { visibility: { level: 'Public' } }],
    ['a visibility newer than this client', { visibility: 'Secret' }],
    ['texts and counts of other types', { type: 7, typeDescription: ['x'], description: { text: 'x' }, memberCount: 'many', imageUrl: 5 }],
  ])('shows a circle with %s, without a raw text key', async (_case, fields) => {
    await visitorSees(fields);
    expect(screen.queryByText('This screen could not be shown. Reloading the page usually helps.')).toBeNull();
    expect(screen.queryByText(/app\.circles|undefined|NaN|\[object/)).toBeNull();
  });

  it("shows a member's circle whose sharing levels and identity are words of other types", async () => {
    const cast = await castOf('Public');
    await signIn(cast.member);
    const body = {
      id: cast.circleId,
      name: 'Rowers',
      type: 'Community',
      visibility: 'Public',
      memberCount: 3,
      createdUtc: '2026-01-01T00:00:00Z',
      canManage: false,
      myRole: 'Member',
      myIdentity: { id: 'id-Mina', nickname: null },
      sharing: { regime: 'ChosenByMember', offered: [null, 'Everyone'], circleLevel: 'Everyone', choices: [null, 'Everyone', 'Secret', 'Nobody'], myLevel: 'Everyone', location: 'None' },
    };
    await backend.canned({ method: 'GET', path: `/api/mobile/circles/${cast.circleId}`, body });
    renderAt(`/circle/${cast.circleId}`);
    await screen.findByText('Rowers', {}, { timeout: 10_000 });
    await screen.findByText('Who is here', {}, { timeout: 10_000 });
    expect(screen.queryByText(/app\.sharing|app\.circles|undefined|\[object/)).toBeNull();
    expect(screen.queryByText('This screen could not be shown. Reloading the page usually helps.')).toBeNull();
  });

  it('says a place without its radius has a place, without a number', async () => {
    await visitorSees({ geo: { latitude: 52.5, longitude: 13.4 } });
    expect(screen.getByText('Has a place: being there counts as being here.')).toBeTruthy();
    expect(screen.queryByText(/NaN/)).toBeNull();
  });
});

describe('circle detail: loading', () => {
  it('shows a failed load with its code and a way to try again', async () => {
    const cast = await castOf('Public');
    // A visitor: the circle is in no list, so only the fetch can show it.
    await signIn(await backend.createPlayer({ nickname: 'Vera' }));
    await backend.canned({ method: 'GET', path: `/api/mobile/circles/${cast.circleId}`, status: 503, times: 1, body: { error: 'Resting.', code: 'down' } });
    renderAt(`/circle/${cast.circleId}`);
    expect(await screen.findByText('Resting. (down)', {}, { timeout: 10_000 })).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Try again' }));
    expect(await screen.findByText('Rowers', {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.getByRole('button', { name: 'Back' })).toBeTruthy();
  });

  it('waits for the sign-in start to settle instead of saying the member is not signed in', async () => {
    const cast = await castOf('Public');
    await signIn(cast.member);
    // A stored token old enough to be renewed first, and a renewal that takes its time.
    storeSession(storage, { playerId: cast.member.playerId, token: cast.member.token, ageMs: 30 * 24 * HOUR_MS });
    await backend.canned({ method: 'POST', path: '/api/auth', delay: 400, times: 1, body: { token: cast.member.token } });
    renderAt(`/circle/${cast.circleId}`);
    await new Promise((resolve) => setTimeout(resolve, 200));
    expect(screen.queryByRole('alert')).toBeNull();
    expect(screen.getByRole('progressbar')).toBeTruthy();
    expect(await screen.findByText('Rowers', {}, { timeout: 10_000 })).toBeTruthy();
    expect(screen.queryByRole('alert')).toBeNull();
  });

  it('drops a late answer for the circle the member left, and one from before a log-out', async () => {
    const a = await castOf('Public');
    const b = await castOf('Public');
    const visitor = await backend.createPlayer({ nickname: 'Vera' });
    await signIn(visitor);
    const late = { id: a.circleId, name: 'Late answer', type: 'Community', visibility: 'Public', memberCount: 3, createdUtc: '2026-01-01T00:00:00Z', canManage: false };
    await backend.canned({ method: 'GET', path: `/api/mobile/circles/${a.circleId}`, delay: 300, times: 1, body: late });
    const router = renderAt(`/circle/${a.circleId}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
    await act(() => router.navigate(`/circle/${b.circleId}`));
    expect(await screen.findByText('Rowers', {}, { timeout: 10_000 })).toBeTruthy();
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(screen.queryByText('Late answer')).toBeNull();

    await backend.canned({ method: 'GET', path: `/api/mobile/circles/${a.circleId}`, delay: 300, times: 1, body: late });
    await act(() => router.navigate(`/circle/${a.circleId}`));
    await new Promise((resolve) => setTimeout(resolve, 50));
    act(() => endSessionEra());
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(screen.queryByText('Late answer')).toBeNull();
  });
});
