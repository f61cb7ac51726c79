import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fetchScopeTerms, saveScopeTerms } from '../api/orvantance.ts';
import type { OrvantanceScope, TermKind } from '../api/orvantanceRecords.ts';
import { I18nProvider } from '../i18n/index.ts';
import { useTestBackend } from '../test/testBackend.ts';
import { useSignedInMember } from '../test/signedInMember.ts';
import { TermEditor } from './TermEditor.tsx';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
vi.mock('../state/socialSession.ts', () => import('../test/testSocialSession.ts'));

const backend = useTestBackend(target);

vi.setConfig({ testTimeout: 30_000 });

const member = useSignedInMember(backend);

async function seed(kind: TermKind, name: string, parentIds: string[] = []): Promise<string> {
  return ((await backend.control('POST', '/terms', { kind, names: [{ name, locale: 'en' }], parentIds })) as { id: string }).id;
}

async function list(kind: TermKind, termIds: string[]): Promise<void> {
  const entries = termIds.map((termId) => (kind === 'Skill' ? { termId, mode: 'Add' as const, direction: 'Both' as const } : { termId, mode: 'Add' as const, weight: 1 }));
  await saveScopeTerms({ token: member.player.token, scope: member.scope, kind, locale: 'en', entries });
}

const listed = async (kind: TermKind) => (await fetchScopeTerms({ token: member.player.token, scope: member.scope, kind, locale: 'en' })).resolved;
const calls = async (method: string, path: string) => (await backend.requests()).filter((r) => r.method === method && r.path === path);

function show(kind: TermKind = 'Skill', at: OrvantanceScope = member.scope) {
  return render(
    <I18nProvider>
      <TermEditor scope={at} kind={kind} />
    </I18nProvider>,
  );
}

const field = (kind: TermKind = 'Skill') => screen.getByRole('textbox', { name: kind === 'Skill' ? 'Search or create skills' : 'Search or create interests' });
const card = (termId: string) => document.querySelector(`[data-term="${termId}"]`) as HTMLElement;

describe('the list editor', () => {
  it('lets no press on another entry go unheard while a change is on its way: its controls wait, then save', async () => {
    const [guitar, drums] = [await seed('Skill', 'Guitar'), await seed('Skill', 'Drums')];
    await list('Skill', [guitar, drums]);
    show();
    await waitFor(() => expect(card(drums)).toBeTruthy());
    await backend.canned({ method: 'PUT', path: '/api/mobile/orvantance/terms', handle: 'afterDelay', delay: 300, times: 1 });
    fireEvent.click(within(card(guitar)).getByRole('radio', { name: 'Need' }));
    // One change at a time: the other entry's controls say so instead of doing nothing.
    const drumsControls = () =>
      [...within(card(drums)).getAllByRole('radio'), within(card(drums)).getByRole('button', { name: 'Remove' })].map((c) => (c as HTMLButtonElement).disabled);
    expect(drumsControls()).toEqual([true, true, true, true]);
    await waitFor(() => expect(drumsControls()).toEqual([false, false, false, false]));
    fireEvent.click(within(card(drums)).getByRole('radio', { name: 'Offer' }));
    await waitFor(async () => expect(Object.fromEntries((await listed('Skill')).map((e) => [e.termId, e.direction]))).toEqual({ [guitar]: 'Need', [drums]: 'Offer' }));
    const checked = (termId: string) => within(card(termId)).getAllByRole('radio').find((r) => r.getAttribute('aria-checked') === 'true')?.textContent;
    await waitFor(() => expect([checked(guitar), checked(drums)]).toEqual(['Need', 'Offer']));
  });

  it('adds a skill through the search as offered and needed, then changes its direction', async () => {
    const guitar = await seed('Skill', 'Guitar');
    show();
    await screen.findByTestId('term-list');
    fireEvent.change(field(), { target: { value: 'gui' } });
    fireEvent.click(await screen.findByRole('button', { name: /^Guitar/ }));
    await waitFor(() => expect(card(guitar)).toBeTruthy());
    expect((field() as HTMLInputElement).value).toBe('');
    expect(within(card(guitar)).getByRole('radio', { name: 'Both' }).getAttribute('aria-checked')).toBe('true');

    fireEvent.click(within(card(guitar)).getByRole('radio', { name: 'Need' }));
    await waitFor(async () => expect((await listed('Skill'))[0]?.direction).toBe('Need'));
    await waitFor(() => expect(within(card(guitar)).getByRole('radio', { name: 'Need' }).getAttribute('aria-checked')).toBe('true'));
  });

  it('saves the weight of the dot pressed, the lit one included', async () => {
    const chess = await seed('Interest', 'Chess');
    await list('Interest', [chess]);
    show('Interest');
    await waitFor(() => expect(card(chess)).toBeTruthy());
    const dots = within(card(chess)).getAllByRole('button', { name: /How much it matters/ });
    expect(dots.map((d) => d.getAttribute('aria-pressed'))).toEqual(['true', 'false', 'false']);
    fireEvent.click(dots[2] as HTMLElement);
    await waitFor(async () => expect((await listed('Interest'))[0]?.weight).toBe(3));
    fireEvent.click(within(card(chess)).getAllByRole('button', { name: /How much it matters/ })[2] as HTMLElement);
    await waitFor(async () => expect((await calls('PUT', '/api/mobile/orvantance/terms')).length).toBe(3));
  });

  it('creates a term that is not in the vocabulary and adds it', async () => {
    show('Interest');
    await screen.findByTestId('term-list');
    fireEvent.change(field('Interest'), { target: { value: '  Birdwatching ' } });
    await screen.findByText('Nothing fits yet.');
    fireEvent.click(screen.getByRole('button', { name: 'Create "Birdwatching"' }));
    await waitFor(async () => expect((await listed('Interest')).map((e) => [e.name, e.weight])).toEqual([['Birdwatching', 1]]));
    const [created] = await calls('POST', '/api/mobile/terms');
    expect(created?.body).toEqual({ kind: 'Interest', name: 'Birdwatching', locale: 'en' });
  });

  it('creates nothing when the text typed last names an existing term, even before its search answered', async () => {
    await seed('Skill', 'Guitar');
    show();
    await screen.findByTestId('term-list');
    fireEvent.change(field(), { target: { value: 'Drums' } });
    await screen.findByText('Nothing fits yet.');
    // The shown results are still those for "Drums", which do not name the new text.
    fireEvent.change(field(), { target: { value: 'guitar' } });
    fireEvent.keyDown(field(), { key: 'Enter' });
    await screen.findByRole('button', { name: /^Guitar/ });
    expect(screen.queryByRole('button', { name: /^Create/ })).toBeNull();
    await act(() => new Promise((resolve) => setTimeout(resolve, 100)));
    expect(await calls('POST', '/api/mobile/terms')).toEqual([]);
    expect(await listed('Skill')).toEqual([]);
  });

  it('after a creation whose add failed, offers the new term instead of creating it a second time', async () => {
    await backend.canned({ method: 'PUT', path: '/api/mobile/orvantance/terms', status: 500, body: { error: 'The list is busy.', code: 'busy' }, times: 1 });
    show();
    await screen.findByTestId('term-list');
    fireEvent.change(field(), { target: { value: 'Welding' } });
    await screen.findByText('Nothing fits yet.');
    fireEvent.click(screen.getByRole('button', { name: 'Create "Welding"' }));
    // The failure stands at the new term's suggestion, and nothing offers to create it again.
    expect(await within(screen.getByTestId('term-suggestions')).findByText('The list is busy. (busy)')).toBeTruthy();
    expect(screen.queryByRole('button', { name: /^Create/ })).toBeNull();
    fireEvent.keyDown(field(), { key: 'Enter' });
    fireEvent.click(screen.getByRole('button', { name: /^Welding/ }));
    await waitFor(async () => expect((await listed('Skill')).map((e) => e.name)).toEqual(['Welding']));
    expect(await calls('POST', '/api/mobile/terms')).toHaveLength(1);
  });

  it('creates nothing when the text changes while the search for the pressed text is on its way', async () => {
    await seed('Skill', 'Guitar');
    await backend.canned({ method: 'GET', path: '/api/mobile/terms/search', body: [], delay: 300, times: 1 });
    show();
    await screen.findByTestId('term-list');
    fireEvent.change(field(), { target: { value: 'Guitar' } });
    fireEvent.keyDown(field(), { key: 'Enter' });
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    fireEvent.change(field(), { target: { value: 'Guitars' } });
    await act(() => new Promise((resolve) => setTimeout(resolve, 700)));
    expect(await calls('POST', '/api/mobile/terms')).toEqual([]);
  });

  it('asks before removing a term with listed terms below it, and removes them all, the term first', async () => {
    const music = await seed('Skill', 'Music');
    const strings = await seed('Skill', 'Strings', [music]);
    const guitar = await seed('Skill', 'Guitar', [strings]);
    const other = await seed('Skill', 'Woodwork');
    await list('Skill', [guitar, music, other]);
    show();
    await waitFor(() => expect(card(music)).toBeTruthy());
    // Strings is not listed, so it is not named; Music is.
    expect(within(card(guitar)).getByText('under Music')).toBeTruthy();

    fireEvent.click(within(card(music)).getByRole('button', { name: 'Remove' }));
    expect(within(card(music)).getByText('Also remove everything under "Music"?')).toBeTruthy();
    // Asking on another card closes this question.
    fireEvent.click(within(card(other)).getByRole('button', { name: 'Remove' }));
    await waitFor(() => expect(card(other)).toBeNull());
    expect(within(card(music)).queryByText(/Also remove/)).toBeNull();

    fireEvent.click(within(card(music)).getByRole('button', { name: 'Remove' }));
    fireEvent.click(within(card(music)).getByRole('button', { name: 'All of them' }));
    await waitFor(() => expect(card(music)).toBeNull());
    const saves = await calls('PUT', '/api/mobile/orvantance/terms');
    expect((saves.at(-1)?.body as { entries: unknown }).entries).toEqual([
      { termId: music, mode: 'Remove' },
      { termId: guitar, mode: 'Remove' },
    ]);
    expect(await listed('Skill')).toEqual([]);
  });

  it('keeps the typed text after a failed add and shows the error at the suggestion', async () => {
    await seed('Skill', 'Guitar');
    await backend.canned({ method: 'PUT', path: '/api/mobile/orvantance/terms', status: 500, body: { error: 'The list is busy.', code: 'busy' }, times: 1 });
    show();
    await screen.findByTestId('term-list');
    fireEvent.change(field(), { target: { value: 'guitar' } });
    fireEvent.click(await screen.findByRole('button', { name: /^Guitar/ }));
    expect(await within(screen.getByTestId('term-suggestions')).findByText('The list is busy. (busy)')).toBeTruthy();
    expect((field() as HTMLInputElement).value).toBe('guitar');
  });

  it.each([
    ['an empty body', undefined],
    ['a list', [{ termId: 'x' }]],
  ])('keeps the list and shows a failure at the card when a save is answered with %s', async (_case, body) => {
    const guitar = await seed('Skill', 'Guitar');
    await list('Skill', [guitar]);
    await backend.canned({ method: 'PUT', path: '/api/mobile/orvantance/terms', status: 200, ...(body === undefined ? {} : { body }), times: 1 });
    show();
    await waitFor(() => expect(card(guitar)).toBeTruthy());
    fireEvent.click(within(card(guitar)).getByRole('radio', { name: 'Need' }));
    expect(await within(card(guitar)).findByText('Something went wrong. Please try again.')).toBeTruthy();
    expect(within(card(guitar)).getByRole('radio', { name: 'Both' }).getAttribute('aria-checked')).toBe('true');
  });

  it('sets Both explicitly on a skill whose direction reads as Both from an unknown value', async () => {
    const odd = { termId: 'odd', name: 'Juggling', englishName: 'Juggling', ancestors: [], inherited: false, sharedCount: 1, direction: 'Sideways' };
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/terms', body: { resolved: [odd], own: [odd] }, times: 1 });
    show();
    await waitFor(() => expect(card('odd')).toBeTruthy());
    const both = within(card('odd')).getByRole('radio', { name: 'Both' });
    expect(both.getAttribute('aria-checked')).toBe('true');
    fireEvent.click(both);
    await waitFor(async () => expect((await calls('PUT', '/api/mobile/orvantance/terms')).map((r) => (r.body as { entries?: unknown }).entries)).toEqual([[{ termId: 'odd', mode: 'Add', direction: 'Both' }]]));
  });

  it('shows inherited entries with a note and a dashed border, next to the scope own ones', async () => {
    const [identity] = (await backend.control('PUT', `/players/${member.player.playerId}/identities`, [{ nickname: 'Rosa', isDefault: true }])) as Array<{ id: string }>;
    const cooking = await seed('Skill', 'Cooking');
    await list('Skill', [cooking]);
    show('Skill', { scopeKind: 'Identity', scopeId: identity?.id ?? '' });
    await waitFor(() => expect(card(cooking)).toBeTruthy());
    expect(card(cooking).className).toMatch(/inherited/);
    expect(within(card(cooking)).getByText(/inherited/)).toBeTruthy();
  });

  it('drops a list that answers after the scope changed', async () => {
    const [identity] = (await backend.control('PUT', `/players/${member.player.playerId}/identities`, [{ nickname: 'Rosa', isDefault: true }])) as Array<{ id: string }>;
    const stale = { termId: 'stale', name: 'From the account', englishName: 'From the account', ancestors: [], inherited: false, sharedCount: 1 };
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/terms', body: { resolved: [stale], own: [] }, delay: 400, times: 1 });
    const view = show();
    await act(() => new Promise((resolve) => setTimeout(resolve, 50)));
    view.rerender(
      <I18nProvider>
        <TermEditor scope={{ scopeKind: 'Identity', scopeId: identity?.id ?? '' }} kind="Skill" />
      </I18nProvider>,
    );
    await screen.findByTestId('term-list');
    await act(() => new Promise((resolve) => setTimeout(resolve, 500)));
    expect(screen.queryByText('From the account')).toBeNull();
  });
});
