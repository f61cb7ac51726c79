import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { fetchScopeTerms, saveScopeTerms } from '../api/orvantance.ts';
import { I18nProvider } from '../i18n/index.ts';
import { useTestBackend } from '../test/testBackend.ts';
import { useSignedInMember } from '../test/signedInMember.ts';
import { signIn } from '../test/testSocialSession.ts';
import { TaxonomyBrowser } from './TaxonomyBrowser.tsx';
import { isInactive } from '../test/inactive.ts';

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

const seed = async (name: string, parentIds: string[] = [], names: Array<{ name: string; locale: string }> = []) =>
  ((await backend.control('POST', '/terms', { kind: 'Interest', names: [{ name, locale: 'en' }, ...names], parentIds })) as { id: string }).id;

function show() {
  return render(
    <I18nProvider>
      <TaxonomyBrowser scope={member.scope} kind="Interest" />
    </I18nProvider>,
  );
}

describe('the vocabulary browser', () => {
  it('says when there is nothing yet, and what an optimisation did', async () => {
    show();
    expect(await screen.findByText('No interests yet. The first one somebody enters starts it.')).toBeTruthy();
    expect(screen.getByText(/^Proposes the missing groupings/)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Optimize' }));
    expect(await screen.findByText('Nothing new to review.')).toBeTruthy();

    await seed('Chess');
    fireEvent.click(screen.getByRole('button', { name: 'Optimize' }));
    expect(await screen.findByText('1 reviewed, 0 groupings added, 0 connections drawn, 0 names added.')).toBeTruthy();
    // Loaded again after the optimisation.
    expect(await screen.findByRole('button', { name: /^Chess/ })).toBeTruthy();

    await backend.canned({ method: 'POST', path: '/api/mobile/terms/optimize', body: { failed: true, called: true }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Optimize' }));
    expect(await screen.findByText('The review did not go through this time. Nothing changed; try again later.')).toBeTruthy();
  });

  it('marks the top terms the member lists, and adds from the sheet with weight 1', async () => {
    const games = await seed('Games');
    await seed('Chess', [games]);
    const music = await seed('Music', [], [{ name: 'Musik', locale: 'de' }]);
    await saveScopeTerms({ token: member.player.token, scope: member.scope, kind: 'Interest', locale: 'en', entries: [{ termId: music, mode: 'Add', weight: 2 }] });
    show();
    const gamesRow = await screen.findByRole('button', { name: /^Games/ });
    expect(within(gamesRow).getByText('1 below')).toBeTruthy();
    expect(within(await screen.findByRole('button', { name: /^Music/ })).getByText('in your list')).toBeTruthy();

    fireEvent.click(gamesRow);
    const sheet = within(await screen.findByTestId('term-sheet'));
    // The first is the heading term's own; its child has one too.
    fireEvent.click((await sheet.findAllByRole('button', { name: 'Add to my list' }))[0] as HTMLElement);
    expect(await sheet.findByText('in your list')).toBeTruthy();
    const listed = (await fetchScopeTerms({ token: member.player.token, scope: member.scope, kind: 'Interest', locale: 'en' })).resolved;
    expect(listed.map((e) => [e.termId, e.weight])).toEqual([
      [music, 2],
      [games, 1],
    ]);
    fireEvent.click(sheet.getByRole('button', { name: 'Cancel' }));
    await waitFor(() => expect(within(screen.getByRole('button', { name: /^Games/ })).getByText(/in your list/)).toBeTruthy());
  });

  it('lets the next member optimise when an optimisation answers after the session changed', async () => {
    await backend.canned({ method: 'POST', path: '/api/mobile/terms/optimize', body: { failed: false, called: false }, delay: 300, times: 1 });
    const view = show();
    await screen.findByText('No interests yet. The first one somebody enters starts it.');
    fireEvent.click(screen.getByRole('button', { name: 'Optimize' }));
    signIn(await backend.createPlayer({ nickname: 'Ines' }));
    view.rerender(
      <I18nProvider>
        <TaxonomyBrowser scope={member.scope} kind="Interest" />
      </I18nProvider>,
    );
    await act(() => new Promise((resolve) => setTimeout(resolve, 500)));
    // The late answer is not shown, and it holds nothing busy.
    expect(screen.queryByText('Nothing new to review.')).toBeNull();
    expect(isInactive(screen.getByRole('button', { name: 'Optimize' }))).toBe(false);
  });

  it.each([
    ['failure', { status: 500, body: { error: 'Review broke' } }, 'Review broke'],
    ['result', { status: 200, body: { failed: false, called: false } }, 'Nothing new to review.'],
  ])("shows nothing of the last member's optimisation %s once another member signs in", async (_what, answer, text) => {
    await backend.canned({ method: 'POST', path: '/api/mobile/terms/optimize', ...answer, times: 1 });
    const view = show();
    await screen.findByText('No interests yet. The first one somebody enters starts it.');
    fireEvent.click(screen.getByRole('button', { name: 'Optimize' }));
    await screen.findByText(text);
    signIn(await backend.createPlayer({ nickname: 'Ines' }));
    view.rerender(
      <I18nProvider>
        <TaxonomyBrowser scope={member.scope} kind="Interest" />
      </I18nProvider>,
    );
    await waitFor(() => expect(screen.queryByText(text)).toBeNull());
  });

  it('marks nothing of the last member list once another member signs in on the device', async () => {
    const music = await seed('Music');
    await saveScopeTerms({ token: member.player.token, scope: member.scope, kind: 'Interest', locale: 'en', entries: [{ termId: music, mode: 'Add', weight: 1 }] });
    const view = show();
    await waitFor(() => expect(within(screen.getByRole('button', { name: /^Music/ })).getByText('in your list')).toBeTruthy());
    const ines = await backend.createPlayer({ nickname: 'Ines' });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/terms', status: 500, body: { error: 'Later.', code: 'busy' }, times: 1 });
    signIn(ines);
    member.scope = { scopeKind: 'Member', scopeId: ines.playerId };
    view.rerender(
      <I18nProvider>
        <TaxonomyBrowser scope={member.scope} kind="Interest" />
      </I18nProvider>,
    );
    await act(() => new Promise((resolve) => setTimeout(resolve, 300)));
    expect(within(screen.getByRole('button', { name: /^Music/ })).queryByText('in your list')).toBeNull();
  });
});
