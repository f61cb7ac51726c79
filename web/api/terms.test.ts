import { describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import { normaliseScopeTerms } from './orvantanceRecords.ts';
import { addTermChild, addTermName, addTermParent, fetchTerm, reportTerm, searchTerms } from './terms.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('./config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);

describe('the terms API', () => {
  it('completes term records with their defaults', async () => {
    const player = await backend.createPlayer({ nickname: 'Rosa' });
    await backend.canned({ method: 'GET', path: '/api/mobile/terms/search', body: [{ id: 't', name: 'Guitar' }, 'nonsense'] });
    expect(await searchTerms({ token: player.token, kind: 'Skill', q: 'gu', locale: 'en' })).toEqual([
      { id: 't', name: 'Guitar', englishName: '', memberCount: 0, childCount: 0 },
    ]);
    await backend.canned({ method: 'GET', path: '/api/mobile/terms/t', body: { id: 't', names: null, description: { text: 7 } } });
    expect(await fetchTerm({ token: player.token, id: 't', locale: 'en' })).toEqual({
      id: 't',
      kind: '',
      names: [],
      description: null,
      parents: [],
      children: [],
      memberCount: 0,
      lastReviewedUtc: null,
    });
  });

  it('puts ids into the path as one segment and refuses dot segments before sending', async () => {
    const player = await backend.createPlayer({ nickname: 'Rosa' });
    await expect(addTermName({ token: player.token, id: '..', locale: 'en', name: 'x' })).rejects.toMatchObject({ code: 'invalid_path_segment' });
    await expect(fetchTerm({ token: player.token, id: 'a/b', locale: 'en' })).rejects.toMatchObject({ status: 404 });
    const paths = (await backend.requests()).map((r) => r.url);
    expect(paths).toEqual(['/api/mobile/terms/a%2Fb?locale=en']);
  });

  it('answers a new parent or child with the names of the member locale', async () => {
    const player = await backend.createPlayer({ nickname: 'Rosa' });
    const seed = async (names: Array<{ name: string; locale: string }>) =>
      ((await backend.control('POST', '/terms', { kind: 'Skill', names })) as { id: string }).id;
    const music = await seed([{ name: 'Music', locale: 'en' }, { name: 'Musik', locale: 'de' }]);
    const guitar = await seed([{ name: 'Guitar', locale: 'en' }, { name: 'Gitarre', locale: 'de' }]);
    const lute = await seed([{ name: 'Lute', locale: 'en' }, { name: 'Laute', locale: 'de' }]);
    const withParent = await addTermParent({ token: player.token, id: guitar, parentId: music, locale: 'de' });
    expect(withParent.parents.map((p) => p.name)).toEqual(['Musik']);
    const withChild = await addTermChild({ token: player.token, id: music, childId: lute, locale: 'de' });
    expect(withChild.children.map((c) => c.name)).toEqual(['Gitarre', 'Laute']);
  });

  it('leaves out empty report details and a missing reporter', async () => {
    const player = await backend.createPlayer({ nickname: 'Rosa' });
    const { id } = (await backend.control('POST', '/terms', { kind: 'Skill', names: [{ name: 'Crafts' }] })) as { id: string };
    await reportTerm({ token: player.token, id, reason: 'Other', details: '', reporterIdentityId: null, locale: 'pt-BR' });
    const [report] = (await backend.requests()).filter((r) => r.path.endsWith('/report'));
    expect(report?.body).toEqual({ reason: 'Other', locale: 'pt-BR' });
  });

  it('drops list entries it cannot read and directions or weights outside the known ones', () => {
    const lists = normaliseScopeTerms({
      resolved: [{ termId: 'a', name: 'A', direction: 'Sideways', weight: 9, ancestors: ['x', 3] }, 'nonsense', { termId: 'b', direction: 'Need', weight: 2, inherited: true }],
      own: null,
    });
    expect(lists.own).toEqual([]);
    expect(lists.resolved).toEqual([
      { termId: 'a', name: 'A', englishName: '', ancestors: ['x'], inherited: false, sharedCount: 0 },
      { termId: 'b', name: '', englishName: '', ancestors: [], inherited: true, sharedCount: 0, direction: 'Need', weight: 2 },
    ]);
  });
});
