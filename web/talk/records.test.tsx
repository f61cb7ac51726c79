import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { MemoryRouter, Route, Routes, useNavigate, type NavigateFunction } from 'react-router';
import { beforeEach, describe, expect, it, vi } from 'vitest';
import SessionView from '../app/talk/session/[id].tsx';
import SessionsList from '../app/talk/sessions.tsx';
import { I18nProvider } from '../i18n/index.ts';
import { serveBigAnswer } from '../test/bigAnswer.ts';
import { useTestBackend, type TestPlayer } from '../test/testBackend.ts';
import { downloadConversationDocument } from './downloadDocument.ts';
import { pressShowMore, showMoreButton } from '../test/showMore.ts';

vi.setConfig({ testTimeout: 30_000 });

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));
const auth = vi.hoisted(() => ({ token: null as string | null }));
vi.mock('../state/auth.tsx', () => ({ useAuth: () => ({ token: auth.token }) }));

const backend = useTestBackend(target);

async function endedRecord(player: TestPlayer, lines: string[] = ['Hello']): Promise<string> {
  const { id: circleId } = (await backend.control('POST', '/circles', { name: 'Crew', type: 'Family', members: [{ playerId: player.playerId, role: 'Owner' }] })) as { id: string };
  const opened = await fetch(`${backend.origin}/api/mobile/talk/open`, {
    method: 'POST',
    headers: { Authorization: `Bearer ${player.token}`, 'Content-Type': 'application/json' },
    body: JSON.stringify({ targetKind: 'Circle', targetId: circleId, identityId: 'identity-a', mode: 'Text', language: 'de', startIfNone: true }),
  }).then((r) => r.json() as Promise<{ session: { id: string } }>);
  const id = opened.session.id;
  for (const text of lines) await backend.control('POST', `/talk/sessions/${id}/transcript`, { name: 'Alice', mode: 'Text', text });
  await backend.control('POST', `/talk/sessions/${id}/end`);
  return id;
}

/** One ended record of a member now signed in, as the records list answers it. */
async function listedRecord(): Promise<Record<string, unknown>> {
  const player = await backend.createPlayer({ nickname: 'alice' });
  auth.token = player.token;
  await endedRecord(player);
  const answer = (await fetch(`${backend.origin}/api/mobile/talk/sessions`, { headers: { Authorization: `Bearer ${player.token}` } }).then((r) => r.json())) as { items: Array<Record<string, unknown>> };
  return answer.items[0] as Record<string, unknown>;
}

// The screen's own router, for a test that moves to another record as a link would.
let go: NavigateFunction = () => undefined;
function Steer() {
  go = useNavigate();
  return null;
}

function showRecord(id: string) {
  return render(
    <I18nProvider>
      <MemoryRouter initialEntries={[`/talk/session/${id}`]}>
        <Steer />
        <Routes>
          <Route path="/talk/session/:id" element={<SessionView />} />
        </Routes>
      </MemoryRouter>
    </I18nProvider>,
  );
}

beforeEach(() => {
  localStorage.clear();
  auth.token = null;
});

describe('record view', () => {
  it('keeps the rename sheet open with the failure, and closes it only once the name is in', async () => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    auth.token = player.token;
    const id = await endedRecord(player);
    showRecord(id);
    await screen.findByText('Untitled conversation');
    fireEvent.click(await screen.findByRole('link', { name: 'Rename' }));
    fireEvent.change(screen.getByLabelText('Name'), { target: { value: '  Plans  ' } });
    await backend.canned({ method: 'PATCH', path: `/api/mobile/talk/sessions/${id}`, status: 500, body: { error: 'Disk full', code: 'storage' }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await screen.findByText('Disk full (storage)');
    expect(screen.getByRole('dialog')).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Save' }));
    await waitFor(() => expect(screen.queryByText('Disk full (storage)')).toBeNull());
    await screen.findAllByText('Plans');
    const renames = (await backend.requests()).filter((r) => r.method === 'PATCH');
    expect(renames.map((r) => r.body)).toEqual([{ name: 'Plans' }, { name: 'Plans' }]);
  });

  it('an action on one record that answers after moving to another leaves the other free to act', async () => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    auth.token = player.token;
    const first = await endedRecord(player);
    const second = await endedRecord(player, ['Hi', 'Bye']);
    showRecord(first);
    const summarise = await screen.findByRole('button', { name: 'Generate summary' });
    await backend.canned({ method: 'POST', path: `/api/mobile/talk/sessions/${first}/summary`, status: 500, body: { error: 'Busy' }, delay: 400, times: 1 });
    fireEvent.click(summarise);
    await screen.findByRole('button', { name: 'Writing the summary...' });
    await act(() => go(`/talk/session/${second}`));
    await act(() => new Promise((resolve) => setTimeout(resolve, 700)));
    const again = await screen.findByRole('button', { name: 'Generate summary' });
    expect(again.hasAttribute('disabled')).toBe(false);
    expect(screen.queryByText('Busy')).toBeNull();
    fireEvent.click(again);
    await screen.findByText(/talked in Crew \(2 lines\)/);
  });

  it.each([
    ['nothing odd', {}],
    ['a participant without modes', { participants: [{ playerId: 'p1', name: 'Bea' }] }],
    ['recordings that are no list', { recordings: { url: 'x' } }],
    ['a transcript line that is no record', { transcript: ['Hello', null] }],
    ['a transcript that is no list', { transcript: 'Hello' }],
  ])('shows a record whose answer has %s', async (_label, odd) => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    auth.token = player.token;
    const id = await endedRecord(player);
    const path = `/api/mobile/talk/sessions/${id}`;
    const answer = (await (await fetch(`${backend.origin}${path}`, { headers: { authorization: `Bearer ${player.token}` } })).json()) as Record<string, unknown>;
    await backend.canned({ method: 'GET', path, status: 200, body: { ...answer, ...odd }, times: 1 });
    showRecord(id);
    await screen.findByText('Untitled conversation');
  });

  it('offers a translation of a record in another language and keeps it until the original is asked for', async () => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    auth.token = player.token;
    const id = await endedRecord(player, ['Hallo']);
    showRecord(id);
    fireEvent.click(await screen.findByRole('button', { name: 'Translate to my language' }));
    await screen.findByText('[en] Hallo');
    screen.getByText('Translated automatically from de.');
    fireEvent.click(screen.getByRole('button', { name: 'Show the original' }));
    await screen.findByText('Hallo');
  });
});

function showList() {
  return render(
    <I18nProvider>
      <MemoryRouter initialEntries={['/talk/sessions']}>
        <SessionsList />
      </MemoryRouter>
    </I18nProvider>,
  );
}

/** The list with the record screen its rows open. */
function showListAndRecords() {
  return render(
    <I18nProvider>
      <MemoryRouter initialEntries={['/talk/sessions']}>
        <Routes>
          <Route path="/talk/sessions" element={<SessionsList />} />
          <Route path="/talk/session/:id" element={<SessionView />} />
        </Routes>
      </MemoryRouter>
    </I18nProvider>,
  );
}

describe('records list', () => {
  it('draws a page of records at a time however many the backend sends', async () => {
    const listed = await listedRecord();
    const items = Array.from({ length: 120 }, (_, i) => ({ ...listed, id: `record-${i}`, name: `Record ${i}` }));
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions', body: { items, nextCursor: null } });
    showList();
    await screen.findByText('Record 0');
    const drawn = () => screen.queryAllByText(/^Record \d+$/).length;
    // A page of the list is 30 records.
    expect(drawn()).toBe(30);
    const asked = (await backend.requests()).filter((r) => r.path === '/api/mobile/talk/sessions').length;
    for (const expected of [60, 90, 120]) {
      pressShowMore();
      await waitFor(() => expect(drawn()).toBe(expected));
    }
    expect(showMoreButton()).toBeNull();
    expect((await backend.requests()).filter((r) => r.path === '/api/mobile/talk/sessions').length).toBe(asked);
  });

  it('sends modes only when not all are chosen, and keeps the list when a reload fails, saying so', async () => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    auth.token = player.token;
    await endedRecord(player);
    showList();
    await screen.findByText('Untitled conversation');
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions', status: 500, body: { error: 'down' }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Voice' }));
    await waitFor(async () => expect((await backend.requests()).filter((r) => r.path === '/api/mobile/talk/sessions')).toHaveLength(2));
    screen.getByText('Untitled conversation');
    // The rows are those of the chips before: the member is told the new choice did not load.
    await screen.findByText('down');
    const queries = (await backend.requests()).filter((r) => r.path === '/api/mobile/talk/sessions').map((r) => r.query.modes ?? null);
    expect(queries).toEqual([null, 'Text,Video,RealLife']);
    // The next load that answers takes the line away.
    fireEvent.click(screen.getByRole('button', { name: 'Voice' }));
    await waitFor(() => expect(screen.queryByText('down')).toBeNull());
  });

  it('says so when the reload of an empty list or a further page fails, keeping what it shows', async () => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    auth.token = player.token;
    const view = showList();
    await screen.findByText('No conversations yet.');
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions', status: 500, body: { error: 'down' }, times: 1 });
    fireEvent.click(screen.getByRole('button', { name: 'Video' }));
    await screen.findByText('down');
    screen.getByText('No conversations yet.');
    view.unmount();

    const listed = await listedRecord();
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions', body: { items: [{ ...listed, name: 'First page' }], nextCursor: 'next' }, times: 1 });
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions', status: 500, body: { error: 'Page lost' }, times: 1 });
    showList();
    await screen.findByText('First page');
    pressShowMore();
    await screen.findByText('Page lost');
    screen.getByText('First page');
  });

  it('leaves out entries that are not records or have no id, and shows the rest', async () => {
    const listed = await listedRecord();
    const record = listed;
    const items = [null, 'a text', 7, [record], { ...record, id: undefined, name: 'No id' }, { ...record, id: '', name: 'Empty id' }, record];
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions', body: { items, nextCursor: null } });
    showListAndRecords();
    await screen.findByText('Untitled conversation');
    expect(screen.queryByText('No id')).toBeNull();
    expect(screen.queryByText('Empty id')).toBeNull();
    expect(screen.getAllByRole('button').filter((button) => button.textContent?.includes('conversation'))).toHaveLength(1);
    fireEvent.click(screen.getByText('Untitled conversation'));
    await screen.findByText('Hello');
  });

  it('shows a conversation listed twice once, a broken start as no date, and opens an id with /, ?, # and %', async () => {
    const listed = await listedRecord();
    const odd = { ...listed, id: 'a/b?c#d%', name: 'Odd', startedUtc: 'not a time' };
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions', body: { items: [odd, { ...odd, name: 'Again' }], nextCursor: 7 } });
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions/a%2Fb%3Fc%23d%25', body: odd });
    showListAndRecords();
    await screen.findByText('Odd');
    expect(screen.queryByText('Again')).toBeNull();
    expect(document.body.textContent).not.toMatch(/Invalid Date|NaN/);
    fireEvent.click(screen.getByText('Odd'));
    await screen.findByText('Hello');
    expect(document.body.textContent).not.toMatch(/Invalid Date|NaN/);
  });
});

describe('odd fields in the records', () => {
  it('shows a record whose names, texts, counts and lists come as other types, in the list and on its screen', async () => {
    const listed = await listedRecord();
    const record = {
      ...listed,
      id: 'r-odd',
      name: { text: 'Named' },
      targetName: 7431,
      targetKind: 9127,
      summary: { text: 'Summed up' },
      modesUsed: [{}, 'Text', 5],
      language: 5309,
      translatedTo: {},
      pendingTranscripts: 'many',
      deletionConsents: {},
      myDeletionConsent: 'yes',
      transcriptionStopped: 'no',
      participants: [{ playerId: 'p-1', name: { first: 'Sara' }, isMe: 'yes', talkSeconds: 'long', modesUsed: 'Text' }],
      transcript: [{ utc: 5309, name: 1213, mode: {}, text: { words: 'Hi' }, attachments: 'x' }],
      recordings: [{ id: 'rec-1', mode: 3, url: { href: 'x' }, startedUtc: null, durationSeconds: 'long' }],
    };
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions', body: { items: [record], nextCursor: null } });
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions/r-odd', body: record });
    // Numbers no date or time of the row can hold, so the check holds at any hour of any day.
    const raw = /\[object|undefined|NaN|null|Invalid Date|\b(?:5309|7431|9127|1213)\b/;
    showListAndRecords();
    const row = (await screen.findByText('Untitled conversation')).closest('button') as HTMLElement;
    expect(row.textContent).not.toMatch(raw);
    expect(row.textContent?.endsWith('Chat')).toBe(true);
    fireEvent.click(row);
    await screen.findByText('Who was there');
    expect(screen.getByRole('heading', { level: 1 }).textContent).toBe('Untitled conversation');
    expect(document.body.textContent).not.toMatch(raw);
    expect([...document.querySelectorAll('img, audio, video')].map((el) => el.getAttribute('src'))).toEqual([]);
  });
});

describe('names in the records', () => {
  const [RLO, FSI, PDI] = ['\u202E', '\u2068', '\u2069'];

  it('keeps the conversation\'s and the participants\' names to themselves in the lines they are joined into', async () => {
    const listed = await listedRecord();
    const record = {
      ...listed,
      id: 'r-names',
      name: 'Named',
      targetName: 'نادي الكتاب',
      participants: [
        { playerId: 'p-1', name: 'سارة', isMe: false, modesUsed: ['Text'], talkSeconds: 0, consentedToDeletion: false },
        { playerId: 'p-2', name: `Ann${RLO}gnp.exe`, isMe: true, modesUsed: ['Text'], talkSeconds: 0, consentedToDeletion: false },
      ],
    };
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions', body: { items: [record], nextCursor: null } });
    await backend.canned({ method: 'GET', path: '/api/mobile/talk/sessions/r-names', body: record });
    showListAndRecords();
    const isolated = `${FSI}نادي الكتاب${PDI} · `;
    expect((await screen.findByText((text) => text.startsWith(isolated))).textContent).not.toContain(RLO);
    fireEvent.click(screen.getByText('Named'));
    await screen.findByText(`${FSI}سارة${PDI}`);
    // The record's own caption joins the same name with its date.
    screen.getByText((text) => text.startsWith(isolated));
    screen.getByText('Anngnp.exe · you');
  });
});

describe('document download', () => {
  it('saves under the answer file name, else the title plus .html, and reports a refusal', async () => {
    const player = await backend.createPlayer({ nickname: 'alice' });
    const id = await endedRecord(player);
    const clicked: string[] = [];
    const click = vi.spyOn(HTMLAnchorElement.prototype, 'click').mockImplementation(function (this: HTMLAnchorElement) {
      clicked.push(this.download);
    });
    URL.createObjectURL ??= () => 'blob:x';
    URL.revokeObjectURL ??= () => undefined;
    expect(await downloadConversationDocument({ token: player.token, sessionId: id, fallbackName: 'Fallback' })).toBe('Crew.html');
    await backend.canned({ method: 'GET', path: `/api/mobile/talk/sessions/${id}/document`, status: 200, body: '<html></html>', times: 1 });
    expect(await downloadConversationDocument({ token: player.token, sessionId: id, fallbackName: 'My / title' })).toBe('My _ title.html');
    await backend.canned({ method: 'GET', path: `/api/mobile/talk/sessions/${id}/document`, status: 409, body: { error: 'Deleted', code: 'talk_session_deleted' }, times: 1 });
    await expect(downloadConversationDocument({ token: player.token, sessionId: id, fallbackName: 'x' })).rejects.toMatchObject({ kind: 'client', status: 409, code: 'talk_session_deleted', serverMessage: 'Deleted' });
    expect(clicked).toEqual(['Crew.html', 'My _ title.html']);
    expect(document.querySelectorAll('a[download]')).toHaveLength(0);
    click.mockRestore();
  });

  it('keeps the status of a refusal whose body is too large to read, without reading it to its end', async () => {
    const big = await serveBigAnswer(target, 503, 40 * 1024 * 1024, false);
    await expect(downloadConversationDocument({ token: 'any', sessionId: 'rec-1', fallbackName: 'x' })).rejects.toMatchObject({ kind: 'server', status: 503, message: 'HTTP 503' });
    await big.done();
    expect(big.written()).toBeLessThan(20 * 1024 * 1024);
  });
});
