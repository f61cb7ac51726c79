import { act, fireEvent, render, screen, waitFor, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import { ApiError } from '../api/apiError.ts';
import { I18nProvider } from '../i18n/index.ts';
import { useTestBackend } from '../test/testBackend.ts';
import { useSignedInMember } from '../test/signedInMember.ts';
import { TermSheet, type TermSheetProps } from './TermSheet.tsx';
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

useSignedInMember(backend, 'local-draft');

async function seed(name: string, parentIds: string[] = []): Promise<string> {
  return ((await backend.control('POST', '/terms', { kind: 'Skill', names: [{ name, locale: 'en' }], parentIds })) as { id: string }).id;
}

function show(props: Partial<TermSheetProps> & { termId: string }) {
  const onClose = vi.fn();
  render(
    <I18nProvider>
      <TermSheet onClose={onClose} {...props} />
    </I18nProvider>,
  );
  return { onClose };
}

const heading = () => screen.findByRole('heading', { level: 2 });
const sheet = () => within(screen.getByTestId('term-sheet'));

describe('the term sheet', () => {
  it('walks to a parent and a child and backs up to where it started', async () => {
    const crafts = await seed('Crafts');
    const woodwork = await seed('Woodwork', [crafts]);
    await seed('Pottery', [crafts]);
    show({ termId: woodwork });
    expect((await heading()).textContent).toBe('Woodwork');
    expect(sheet().queryByRole('link', { name: 'Back up' })).toBeNull();

    fireEvent.click(sheet().getByRole('button', { name: 'Crafts' }));
    await waitFor(async () => expect((await heading()).textContent).toBe('Crafts'));
    expect(sheet().getByText('Nothing above this yet.')).toBeTruthy();
    fireEvent.click(sheet().getByRole('button', { name: /^Pottery/ }));
    await waitFor(async () => expect((await heading()).textContent).toBe('Pottery'));

    fireEvent.click(sheet().getByRole('link', { name: 'Back up' }));
    await waitFor(async () => expect((await heading()).textContent).toBe('Crafts'));
    fireEvent.click(sheet().getByRole('link', { name: 'Back up' }));
    await waitFor(async () => expect((await heading()).textContent).toBe('Woodwork'));
    expect(sheet().queryByRole('link', { name: 'Back up' })).toBeNull();
  });

  it('drops an edit that answers after the member moved to another term', async () => {
    const crafts = await seed('Crafts');
    const woodwork = await seed('Woodwork', [crafts]);
    const late = { id: woodwork, kind: 'Skill', names: [{ id: 'n', name: 'Woodwork', locale: 'en', isPrimary: true }], description: { text: 'Late words' } };
    await backend.canned({ method: 'PUT', path: `/api/mobile/terms/${woodwork}/description`, body: late, delay: 300, times: 1 });
    show({ termId: woodwork });
    await heading();
    fireEvent.click(sheet().getByRole('link', { name: 'Describe this term' }));
    const save = sheet().getByRole('button', { name: 'Save' }) as HTMLButtonElement;
    expect(isInactive(save)).toBe(true);
    fireEvent.change(sheet().getByRole('textbox', { name: 'Describe this term' }), { target: { value: '   ' } });
    expect(isInactive(save)).toBe(true);
    fireEvent.change(sheet().getByRole('textbox', { name: 'Describe this term' }), { target: { value: 'Late words' } });
    fireEvent.click(save);
    fireEvent.click(sheet().getByRole('button', { name: 'Crafts' }));
    await waitFor(async () => expect((await heading()).textContent).toBe('Crafts'));
    await act(() => new Promise((resolve) => setTimeout(resolve, 400)));
    expect((await heading()).textContent).toBe('Crafts');
    expect(sheet().queryByText('Late words')).toBeNull();
  });

  it('reports with the reason and the locale only, for a member acting as a placeholder identity', async () => {
    const woodwork = await seed('Woodwork');
    show({ termId: woodwork });
    await heading();
    fireEvent.click(sheet().getByRole('link', { name: 'Report this term' }));
    const send = sheet().getByRole('button', { name: 'Send report' }) as HTMLButtonElement;
    expect(isInactive(send)).toBe(true);
    fireEvent.click(sheet().getByRole('radio', { name: /spam/i }));
    fireEvent.change(sheet().getByLabelText('Anything else we should know (optional)'), { target: { value: '  ' } });
    fireEvent.click(send);
    await sheet().findByText('Thank you. It will be reviewed.');
    const [report] = (await backend.requests()).filter((r) => r.path === `/api/mobile/terms/${woodwork}/report`);
    expect(report?.body).toEqual({ reason: 'SpamOrScam', locale: 'en' });
  });

  it('adds the term and its children through the caller, showing a failure at the control that failed', async () => {
    const crafts = await seed('Crafts');
    const woodwork = await seed('Woodwork', [crafts]);
    const pottery = await seed('Pottery', [crafts]);
    const onAdd = vi.fn(async (id: string) => {
      if (id === pottery) throw new ApiError('server', 'refused', { serverMessage: 'Not now.', code: 'later' });
    });
    show({ termId: crafts, onAdd, listed: new Set([woodwork]) });
    await heading();
    const woodRow = sheet().getByRole('button', { name: /^Woodwork/ }).parentElement as HTMLElement;
    expect(within(woodRow).getByText('in your list')).toBeTruthy();
    const potteryRow = sheet().getByRole('button', { name: /^Pottery/ }).parentElement as HTMLElement;
    fireEvent.click(within(potteryRow).getByRole('button', { name: 'Add to my list' }));
    expect(await within(potteryRow).findByText('Not now. (later)')).toBeTruthy();
    expect(onAdd).toHaveBeenCalledWith(pottery);
  });

  it('creates a term below this one and shows it among the children', async () => {
    const crafts = await seed('Crafts');
    show({ termId: crafts });
    await heading();
    fireEvent.click(sheet().getByRole('link', { name: 'Add a skill below this' }));
    fireEvent.change(sheet().getByRole('textbox', { name: 'Search or create below "Crafts"' }), { target: { value: 'Knitting' } });
    fireEvent.click(await sheet().findByRole('button', { name: 'Create "Knitting"' }));
    expect(await sheet().findByRole('button', { name: /^Knitting/ })).toBeTruthy();
    const [created] = (await backend.requests()).filter((r) => r.method === 'POST' && r.path === '/api/mobile/terms');
    expect(created?.body).toEqual({ kind: 'Skill', name: 'Knitting', locale: 'en', parentId: crafts });
  });

  it('after a creation below whose reload failed, offers the new term rather than creating it again', async () => {
    const crafts = await seed('Crafts');
    show({ termId: crafts });
    await heading();
    await backend.canned({ method: 'GET', path: `/api/mobile/terms/${crafts}`, status: 500, body: { error: 'Try later.', code: 'busy' }, times: 1 });
    fireEvent.click(sheet().getByRole('link', { name: 'Add a skill below this' }));
    fireEvent.change(sheet().getByRole('textbox', { name: 'Search or create below "Crafts"' }), { target: { value: 'Knitting' } });
    fireEvent.click(await sheet().findByRole('button', { name: 'Create "Knitting"' }));
    expect(await sheet().findByText('Try later. (busy)')).toBeTruthy();
    fireEvent.click(await sheet().findByRole('button', { name: /^Knitting/ }));
    expect(await sheet().findByRole('button', { name: /^Knitting/ })).toBeTruthy();
    await waitFor(() => expect(sheet().queryByRole('textbox', { name: /Search or create below/ })).toBeNull());
    expect(sheet().queryByRole('button', { name: /^Create/ })).toBeNull();
    expect((await backend.requests()).filter((r) => r.method === 'POST' && r.path === '/api/mobile/terms')).toHaveLength(1);
  });
});
