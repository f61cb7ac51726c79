import { fireEvent, screen, within } from '@testing-library/react';
import { describe, expect, it, vi } from 'vitest';
import * as circles from '../api/circles.ts';
import { IDENTITY_STATE_KEY } from '../state/identityStateKey.ts';
import { renderOver, type Answers, type RenderSteps } from '../test/oddScreens.tsx';
import { M, pageOf, screenCaseNamed, STORE_ANSWERS } from '../test/oddScreenCases.tsx';
import { circleSample, identitySample, matchSample, sampleOf, sessionRecordSample, termSample } from '../test/readerSamples.ts';
import { useTestBackend } from '../test/testBackend.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
vi.setConfig({ testTimeout: 20_000 });

const clean = { crashed: false, leaks: [], sameKeys: [] };

/** The screen over the answers (the valid ones where `changed` says nothing). */
async function open(name: string, changed: Answers, steps?: RenderSteps) {
  const screenCase = screenCaseNamed(name);
  const { token } = await backend.createPlayer({ nickname: 'Ann' });
  return renderOver(backend, token, screenCase, { ...STORE_ANSWERS, ...screenCase.answers, ...changed }, steps);
}

/** The circle, as its own answer and in the member's list of circles. */
function circleAnswers(fields: Record<string, unknown>): Answers {
  const circle = { ...circleSample, ...fields };
  return { [`GET ${M}/circles/c-1`]: circle, [`GET ${M}/circles`]: pageOf([circle]) };
}

describe('answers that took screens down or filled them with nonsense', () => {
  it.each([
    ['a record', { level: 'Precise' }],
    ['a number', 2],
    ['a text no level has', 'Everywhere'],
  ])('a circle whose location sharing is %s shows with no level chosen', async (_what, location) => {
    const run = await open('a circle', circleAnswers({ sharing: { ...circleSample.sharing, location } }), {
      then: async () => {
        const head = (await screen.findByText('Your location')).closest('button') as HTMLElement;
        expect(head.textContent).toBe('Your location');
        fireEvent.click(head);
        const group = screen.getByRole('radiogroup', { name: 'Your location' });
        expect(within(group).queryAllByRole('radio', { checked: true })).toEqual([]);
        expect(screen.queryByText('Whichever identity I am using')).toBeNull();
      },
    });
    expect(run).toMatchObject(clean);
  });

  it('a circle whose membership id is a record and whose dates are numbers offers no matching for it and shows no date', async () => {
    const run = await open('a circle', circleAnswers({ myMembershipId: { id: 'm-1' }, endsAt: 917_000_000_000, joinedUtc: 917_000_000_000 }));
    expect(run).toMatchObject(clean);
    expect(run.text).not.toMatch(/1999|1970/);
    expect(run.text).not.toContain('Circle orvantance');
  });

  it.each([
    ['null', null],
    ['the text "false"', 'false'],
  ])('a circle whose connecting flag is %s says nothing of connecting', async (_what, connectingAvailable) => {
    const run = await open('a circle', circleAnswers({ connectingAvailable }));
    expect(run).toMatchObject(clean);
    expect(run.text).not.toMatch(/connection requests here|Let members connect with you/);
  });

  it('a circle chat answered without the conversation it opens stays on the circle', async () => {
    const run = await open('a circle', { [`POST ${M}/circles/c-1/chat/p-2`]: { ok: true } }, {
      then: async () => {
        fireEvent.click(within(await screen.findByRole('listitem', { name: 'Bo' })).getAllByRole('button')[0] as HTMLElement);
      },
    });
    expect(run).toMatchObject(clean);
    expect(run.addresses.every((address) => address === '/circle/c-1')).toBe(true);
  });

  it('one odd circle in one combined group hides neither that group nor the others', async () => {
    const groups = sampleOf(circles.readCombinedGroups) as { items: Array<{ circles: unknown[] }> };
    groups.items[0]?.circles.push({ ...circleSample, id: { n: 3 } }, 'c-9');
    const run = await open('combined circles', { [`GET ${M}/circles/combined`]: groups });
    expect(run).toMatchObject(clean);
    expect(run.text).toContain('All family circles');
  });

  it('one odd location-join suggestion hides none of the others', async () => {
    const suggestions = [...(sampleOf(circles.readSuggestions) as unknown[]), { circle: { ...circleSample, id: null }, count: 5 }];
    const run = await open('the circles tab', { [`GET ${M}/circles/suggested`]: suggestions });
    expect(run).toMatchObject(clean);
    expect(run.text.match(/Are you at Corner\?/g)).toHaveLength(2);
  });

  it('a circle suggested twice shows once', async () => {
    const suggestions = [{ circle: circleSample, count: 2 }, { circle: circleSample, count: 3 }];
    const run = await open('the circles tab', { [`GET ${M}/circles/suggested`]: suggestions });
    expect(run).toMatchObject(clean);
    expect(run.text.match(/Are you at Corner\?/g)).toHaveLength(1);
  });

  it('scope terms listed twice or with an empty id show once each', async () => {
    const terms = { resolved: [termSample, termSample, { ...termSample, termId: '' }], own: [termSample, termSample] };
    const run = await open('skills', { [`GET ${M}/orvantance/terms`]: terms });
    expect(run).toMatchObject(clean);
    expect(run.text.match(/Music \(3\)/g)).toHaveLength(1);
  });

  it('a scope term whose name in the asked language is no text goes by its English name, and one with no name at all by no count alone', async () => {
    const terms = { resolved: [{ ...termSample, name: { text: 'Musik' } }, { ...termSample, termId: 't-2', name: 7, englishName: null, sharedCount: 5 }], own: [] };
    const run = await open('skills', { [`GET ${M}/orvantance/terms`]: terms });
    expect(run).toMatchObject(clean);
    expect(run.text).toContain('Music (3)');
    expect(run.text).not.toContain('(5)');
  });

  it("a match's own identities listed twice show once each", async () => {
    const myIdentities = [identitySample, identitySample, { ...identitySample, id: '' }, { id: 'i-3', nickname: 'Work me' }];
    const run = await open('a match', { [`GET ${M}/orvantance/m-1`]: { ...matchSample, state: 'Open', myAnswer: null, myIdentities } });
    expect(run).toMatchObject(clean);
    expect(run.text.match(/Ann/g)).toHaveLength(1);
  });

  it('reveal arguments that are records or lists show as nothing of them', async () => {
    const items = [{ kind: 'term', args: { termId: 't-9', name: { y: 2 }, highDirection: 'Need' } }, { kind: 'note', args: { where: ['a'], text: { y: 2 } } }];
    const match = { ...matchSample, reveal: [{ engine: 'Skills', facet: 'Work', direction: 'high', items }] };
    const run = await open('a reveal', { [`GET ${M}/orvantance/m-1`]: match, [`GET ${M}/terms/t-9`]: { id: 7 } });
    expect(run).toMatchObject(clean);
    expect(run.text).not.toMatch(/[{}[\]]/);
  });

  it("an identity's screen whose identity the backend's list no longer holds says so, with a way back", async () => {
    const run = await open('an identity', { [`GET ${M}/identities`]: [{ ...identitySample, id: 'i-2', nickname: 'Work me' }] }, {
      then: async () => {
        expect(screen.queryByRole('progressbar')).toBeNull();
        expect(screen.getByRole('heading', { name: 'Not one of your identities' })).toBeTruthy();
        fireEvent.click(screen.getByRole('button', { name: 'Your identities' }));
      },
    });
    expect(run).toMatchObject(clean);
    expect(run.addresses.at(-1)).toBe('/identity');
  });

  it("a circle not listed, fetched on its screen and answered with another circle's record, does not stand for it", async () => {
    const club = { ...circleSample, id: 'c-2', name: 'Club' };
    const run = await open('a circle', { [`GET ${M}/circles/c-1`]: club, [`GET ${M}/circles`]: pageOf([club]) });
    expect(run).toMatchObject(clean);
    expect(run.text).not.toContain('Club');
  });

  it.each([
    ["one of the member's", 'i-1', 'Verified. Ann is your accountable identity.'],
    ['no text', 7, 'Verified'],
    ["none of the member's", 'i-9', 'Verified'],
  ])('a verification whose verified identity is %s says it is verified without a gap', async (_what, verifiedIdentityId, said) => {
    const run = await open('the verification', { [`GET ${M}/verification`]: { status: 'verified', identityId: 'i-1', verifiedIdentityId } }, {
      then: async () => {
        await screen.findByText(said);
      },
    });
    expect(run).toMatchObject({ ...clean, unfilled: [] });
  });

  it('a stored identity whose name is no text leaves the identity tab standing', async () => {
    const stored = { identities: [{ id: 'i-1', name: 7, imageUrl: null, isDefault: true, createdAt: 1 }], selectedId: 'i-1', credentials: { email: null, hasPassword: false } };
    const run = await open('the identity tab', { [`GET ${M}/identities`]: { n: 1 } }, { prepare: (storage) => storage.setItem(IDENTITY_STATE_KEY, JSON.stringify(stored)) });
    expect(run).toMatchObject(clean);
  });
});

// Names every object has (its prototype's): a text of an answer looked up in a table of the
// client's own must find nothing under them, not the object's own function.
const PROTOTYPE_NAMES = ['constructor', 'toString', '__proto__', 'hasOwnProperty'];

describe('texts of an answer that name what every object has', () => {
  it.each(PROTOTYPE_NAMES)('a conversation record with an attachment of the type %j shows it as a file', async (type) => {
    const [line] = sessionRecordSample.transcript;
    const session = { ...sessionRecordSample, transcript: [{ ...line, attachments: [{ type, url: null, thumbUrl: null, title: null }] }] };
    const run = await open('a conversation record', { [`GET ${M}/talk/sessions/s-1`]: session });
    expect(run).toMatchObject(clean);
    expect(run.text).toContain('File');
  });
});
