import { describe, expect, it, vi } from 'vitest';
import { useTestBackend } from '../test/testBackend.ts';
import {
  answerOrvantance,
  compareConnection,
  fetchEngineReading,
  fetchOrvantance,
  fetchOrvantanceSettings,
  fetchOrvantances,
  fetchScopeTerms,
  fetchSeparationStats,
  normaliseMatch,
  normaliseReading,
  normaliseSeparationStats,
  normaliseSettings,
  revealOrvantance,
  saveOrvantanceSettings,
  saveScopeTerms,
} from './orvantance.ts';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('./config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);

describe('normalising answers', () => {
  it('reads reveal entries and their items under capitalised names, with defaults', () => {
    const match = normaliseMatch({
      id: 'm-1',
      computedUtc: '2026-03-01T10:00:00',
      expiresUtc: '2026-03-08T10:00:00+02:00',
      extra: { kept: true },
      reveal: [
        { Engine: 'Skills', Facet: 'Work', Direction: 'high', Items: [{ Kind: 'term', Args: { termId: 't-1' } }, { args: 'not an object' }, 'nonsense'] },
        { engine: null, Engine: 'Music', items: 'not a list' },
        {},
      ],
    });
    expect(match.computedUtc).toBe('2026-03-01T10:00:00Z');
    expect(match.expiresUtc).toBe('2026-03-08T10:00:00+02:00');
    expect('extra' in match).toBe(false);
    expect(match.engines).toBeNull();
    expect(match.reveal).toEqual([
      { engine: 'Skills', facet: 'Work', direction: 'high', items: [{ kind: 'term', args: { termId: 't-1' } }, { kind: 'unknown', args: {} }, { kind: 'unknown', args: {} }] },
      { engine: 'Music', facet: null, direction: null, items: [] },
      { engine: '', facet: null, direction: null, items: [] },
    ]);
  });

  it.each([
    ['an object', { Engine: 'x' }, null],
    ['a text', 'revealed', null],
    ['null', null, null],
    ['an empty list', [], []],
  ])('makes a reveal that is %s %j', (_case, reveal, expected) => {
    expect(normaliseMatch({ id: 'm', reveal }).reveal).toEqual(expected);
  });

  it('normalises every history entry like the match itself, and reads match fields in camel case only', () => {
    const match = normaliseMatch({
      id: 'm-2',
      Engines: [{ key: 'Skills' }],
      history: [{ id: 'old', computedUtc: '2025-01-01T00:00:00', reveal: [{ Items: [{}] }], history: [{ id: 'older', reveal: 'x' }] }],
    });
    expect(match.engines).toBeNull();
    expect(match.history?.[0]).toMatchObject({ id: 'old', computedUtc: '2025-01-01T00:00:00Z', reveal: [{ items: [{ kind: 'unknown', args: {} }] }] });
    expect(match.history?.[0]?.history?.[0]?.reveal).toBeNull();
    expect(normaliseMatch({ id: 'm', history: 'x' }).history).toBeNull();
    expect('history' in normaliseMatch({ id: 'm' })).toBe(false);
  });

  it('completes a reading: states, layers, weights, focus and text values', () => {
    const reading = normaliseReading({
      Engine: 'Astrology',
      Summary: { sun: 'sign:leo', degree: 12.5, retro: true, nothing: null },
      Layers: [
        { Kind: 'today', Items: [{ Kind: 'newMoon', Weight: '3', Focus: '', Args: { planet: 'planet:moon', orb: 1.2 } }] },
        { items: [{ weight: 'heavy', individual: false, focus: 'work', date: '2026-05-02' }, { weight: Infinity }, { weight: null }] },
        { kind: 'week', items: 'none' },
      ],
    });
    expect(reading).toEqual({
      engine: 'Astrology',
      state: 'ready',
      date: '',
      zone: null,
      summary: { sun: 'sign:leo', degree: '12.5', retro: 'true', nothing: '' },
      layers: [
        { kind: 'today', items: [{ kind: 'newMoon', focus: null, individual: true, date: null, weight: 3, args: { planet: 'planet:moon', orb: '1.2' } }] },
        {
          kind: 'general',
          items: [
            { kind: 'unknown', focus: 'work', individual: false, date: '2026-05-02', weight: 1, args: {} },
            { kind: 'unknown', focus: null, individual: true, date: null, weight: 1, args: {} },
            { kind: 'unknown', focus: null, individual: true, date: null, weight: 1, args: {} },
          ],
        },
        { kind: 'week', items: [] },
      ],
    });
    expect(normaliseReading({ state: 'resolving', layers: {} })).toMatchObject({ state: 'resolving', layers: [], summary: {} });
  });

  it('completes settings: lists, counts and switches that are missing or odd', () => {
    const settings = normaliseSettings({
      threshold: 'High',
      openCount: -3,
      skillCount: 'many',
      interestCount: 2.7,
      engines: [{ key: 'Skills', inputs: 'terms', facets: ['Work', 7], facetsOn: 'Work', isImplemented: 'yes' }, 'nonsense', { key: 'Music', facetsOn: [], facetsOwn: [] }],
    });
    expect(settings).toMatchObject({ threshold: 'High', thresholdOwn: null, openCount: 0, skillCount: 0, interestCount: 2, nearbyStrangers: false });
    expect(settings.engines).toHaveLength(2);
    expect(settings.engines[0]).toMatchObject({ key: 'Skills', inputs: [], facets: ['Work'], facetsOn: null, facetsOwn: null, isImplemented: false, state: 'inherit', setupUrl: null });
    expect(settings.engines[1]).toMatchObject({ key: 'Music', facetsOn: [], facetsOwn: [] });
    expect(normaliseSettings('nonsense').engines).toEqual([]);
  });

  it('keeps one engine per key: one without a key cannot be saved, and a second of one key would stand for the first', () => {
    const settings = normaliseSettings({
      engines: [{ key: 'Skills', on: true }, { on: true }, { key: '' }, { key: 'Music' }, { key: 'Skills', on: false }, { key: 7 }],
    });
    expect(settings.engines.map((e) => [e.key, e.on])).toEqual([
      ['Skills', true],
      ['Music', false],
    ]);
  });

  it.each([
    ['a full answer', { first: 3, second: 12, third: 0, fourth: 7, inCircleFirst: 1, inCircleSecond: 2, on: true }, { first: 3, second: 12, third: 0, fourth: 7, inCircleFirst: 1, inCircleSecond: 2, on: true }],
    ['steps not counted', { first: 1, second: 2, third: null, on: false }, { first: 1, second: 2, third: null, fourth: null, inCircleFirst: null, inCircleSecond: null, on: false }],
    ['nonsense', 'nonsense', { first: 0, second: 0, third: null, fourth: null, inCircleFirst: null, inCircleSecond: null, on: false }],
    ['odd values', { first: '3', second: -2, third: 2.5, fourth: 'x', inCircleFirst: Infinity, on: 'yes' }, { first: 0, second: 0, third: 2, fourth: null, inCircleFirst: null, inCircleSecond: null, on: false }],
  ])('completes separation statistics: %s', (_case, raw, expected) => {
    expect(normaliseSeparationStats(raw)).toEqual(expected);
  });
});

describe('the matching calls', () => {
  it('names the account scope without an id and every other scope with one', async () => {
    const player = await backend.createPlayer({ nickname: 'Ines' });
    await fetchOrvantanceSettings({ token: player.token, scope: { scopeKind: 'Member', scopeId: player.playerId } });
    await fetchSeparationStats({ token: player.token, scope: { scopeKind: 'Member', scopeId: player.playerId } });
    await fetchOrvantanceSettings({ token: player.token, scope: { scopeKind: 'Identity', scopeId: 'id/with?odd#chars' } }).catch(() => undefined);
    const log = await backend.requests();
    expect(log.map((r) => [r.path, r.query])).toEqual([
      ['/api/mobile/orvantance/settings', { scope: 'Member' }],
      ['/api/mobile/orvantance/separation/stats', { scope: 'Member' }],
      ['/api/mobile/orvantance/settings', { scope: 'Identity', id: 'id/with?odd#chars' }],
    ]);
  });

  it('sends one change with its scope and reads the whole settings back', async () => {
    const player = await backend.createPlayer({ nickname: 'Ines' });
    const scope = { scopeKind: 'Member' as const, scopeId: player.playerId };
    const saved = await saveOrvantanceSettings({ token: player.token, scope, change: { engines: [{ key: 'Separation', state: 'off' }] } });
    expect(saved.engines.find((e) => e.key === 'Separation')).toMatchObject({ on: false, state: 'off' });
    const [put] = await backend.requests();
    expect(put?.body).toEqual({ scopeKind: 'Member', scopeId: player.playerId, engines: [{ key: 'Separation', state: 'off' }] });
  });

  it('puts every id into the path as one encoded segment', async () => {
    const player = await backend.createPlayer({ nickname: 'Ines' });
    const token = player.token;
    const calls = [
      () => fetchOrvantance({ token, id: '../settings' }),
      () => answerOrvantance({ token, id: 'a/b', yes: true }),
      () => revealOrvantance({ token, id: 'x?y' }),
      () => compareConnection({ token, connectionId: 'c#1' }),
      () => fetchEngineReading({ token, key: 'Astro logy', date: '2026-05-02' }),
    ];
    for (const call of calls) await call().catch(() => undefined);
    const log = await backend.requests();
    expect(log.map((r) => `${r.method} ${r.path}`)).toEqual([
      'GET /api/mobile/orvantance/..%2Fsettings',
      'POST /api/mobile/orvantance/a%2Fb/answer',
      'POST /api/mobile/orvantance/x%3Fy/reveal',
      'POST /api/mobile/connections/c%231/compare',
      'GET /api/mobile/orvantance/engines/Astro%20logy/reading',
    ]);
    expect(log[1]?.body).toEqual({ yes: true, identityIds: [], allIdentities: false });
    expect(log[4]?.query).toEqual({ date: '2026-05-02' });
  });

  it.each(['', '..', '.'])('refuses the id %j before anything is sent', async (id) => {
    const player = await backend.createPlayer({ nickname: 'Ines' });
    await expect(fetchOrvantance({ token: player.token, id })).rejects.toMatchObject({ kind: 'client', code: 'invalid_path_segment' });
    expect(await backend.requests()).toEqual([]);
  });

  it('lists matches without a query string unless asked, normalising every item and leaving out entries that are no record', async () => {
    const player = await backend.createPlayer({ nickname: 'Ines' });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance', body: { items: [{ id: 'm-1', computedUtc: '2026-01-01T00:00:00' }, 'm-2', null, [{ id: 'm-3' }]] } });
    const page = await fetchOrvantances({ token: player.token });
    expect(page).toEqual({ items: [expect.objectContaining({ id: 'm-1', computedUtc: '2026-01-01T00:00:00Z', engines: null, reveal: null })], nextCursor: null });
    await fetchOrvantances({ token: player.token, after: 'cursor 2', engine: 'Skills' });
    const log = await backend.requests();
    expect(log.map((r) => r.query)).toEqual([{}, { engine: 'Skills', after: 'cursor 2' }]);
  });

  it.each([
    ['a list', []],
    ['a text', 'saved'],
    ['null', null],
    ['an empty body', undefined],
  ])('takes %s for no settings, no match and no terms list, instead of showing an empty record', async (_case, body) => {
    const player = await backend.createPlayer({ nickname: 'Ines' });
    const token = player.token;
    const scope = { scopeKind: 'Member' as const, scopeId: player.playerId };
    for (const [method, path] of [
      ['GET', '/api/mobile/orvantance/settings'],
      ['PUT', '/api/mobile/orvantance/settings'],
      ['GET', '/api/mobile/orvantance/m-1'],
      ['POST', '/api/mobile/orvantance/m-1/answer'],
      ['POST', '/api/mobile/orvantance/m-1/reveal'],
      ['POST', '/api/mobile/connections/c-1/compare'],
      ['GET', '/api/mobile/orvantance/terms'],
      ['PUT', '/api/mobile/orvantance/terms'],
    ]) {
      await backend.canned({ method, path, ...(body === undefined ? {} : { body }) });
    }
    const unreadable = { kind: 'parse' };
    await expect(fetchOrvantanceSettings({ token, scope })).rejects.toMatchObject(unreadable);
    await expect(saveOrvantanceSettings({ token, scope, change: { threshold: 'High' } })).rejects.toMatchObject(unreadable);
    await expect(fetchOrvantance({ token, id: 'm-1' })).rejects.toMatchObject(unreadable);
    await expect(answerOrvantance({ token, id: 'm-1', yes: true })).rejects.toMatchObject(unreadable);
    await expect(revealOrvantance({ token, id: 'm-1' })).rejects.toMatchObject(unreadable);
    await expect(compareConnection({ token, connectionId: 'c-1' })).rejects.toMatchObject(unreadable);
    const terms = { token, scope, kind: 'Skill' as const, locale: 'en' };
    await expect(fetchScopeTerms(terms)).rejects.toMatchObject(unreadable);
    await expect(saveScopeTerms({ ...terms, entries: [{ termId: 't-1', mode: 'Remove' }] })).rejects.toMatchObject(unreadable);
  });

  it('makes absent term lists empty', async () => {
    const player = await backend.createPlayer({ nickname: 'Ines' });
    await backend.canned({ method: 'GET', path: '/api/mobile/orvantance/terms', body: { resolved: null } });
    const scope = { scopeKind: 'Identity' as const, scopeId: 'id-1' };
    expect(await fetchScopeTerms({ token: player.token, scope, kind: 'Skill', locale: 'en' })).toEqual({ resolved: [], own: [] });
    const [call] = await backend.requests();
    expect(call?.query).toEqual({ scopeKind: 'Identity', scopeId: 'id-1', kind: 'Skill', locale: 'en' });
  });

  it('compares with an accepted connection', async () => {
    const [ines, olu] = await Promise.all([backend.createPlayer({ nickname: 'Ines' }), backend.createPlayer({ nickname: 'Olu' })]);
    const { id } = (await backend.control('POST', '/connections', { playerId: ines.playerId, otherPlayerId: olu.playerId })) as { id: string };
    // Both see it once both have asked.
    const first = await compareConnection({ token: ines.token, connectionId: id });
    expect(first).toMatchObject({ state: 'Connected', connectionId: id, otherPlayerId: olu.playerId, revealed: false, reveal: null });
    await compareConnection({ token: olu.token, connectionId: id });
    const match = await compareConnection({ token: ines.token, connectionId: id });
    expect(match).toMatchObject({ state: 'Connected', connectionId: id, otherPlayerId: olu.playerId, revealed: true });
    expect(match.computedUtc.endsWith('Z')).toBe(true);
    expect(match.reveal?.[0]?.items[0]).toEqual({ kind: 'paths', args: { count: 1 } });
  });
});
