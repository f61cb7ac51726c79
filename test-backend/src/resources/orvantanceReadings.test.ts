import { describe, expect, it } from 'vitest';
import { useBackendHarness } from '../testHarness.ts';
import { allSamples, sampleReading } from './orvantanceReadings.ts';
import { ARGUMENT_TYPES, CHART_CODES, READING_KINDS } from './readingWords.ts';

const harness = useBackendHarness();

async function member(nickname: string) {
  const player = (await (await harness.control('POST', '/players', { nickname })).json()) as { playerId: string; token: string };
  const headers = { Authorization: `Bearer ${player.token}` };
  const get = (path: string) => fetch(`${harness.base()}/api/mobile/orvantance${path}`, { headers });
  const engines = (list: Array<Record<string, unknown>>) => harness.control('PUT', `/players/${player.playerId}/orvantance`, { engines: list });
  return { ...player, get, engines };
}

describe('reading samples', () => {
  it('speak only kinds, argument names and codes that the word table lists', () => {
    const faults: string[] = [];
    for (const { readingKey, item } of allSamples()) {
      const names = READING_KINDS[readingKey][item.kind];
      if (names === undefined) {
        faults.push(`${readingKey}.${item.kind}: no such kind`);
        continue;
      }
      for (const [name, value] of Object.entries(item.args ?? {})) {
        const type = ARGUMENT_TYPES[readingKey][name];
        if (!names.includes(name)) faults.push(`${readingKey}.${item.kind}: ${name} is not one of its arguments`);
        else if (type !== undefined && type !== 'number' && type !== 'date') {
          const [namespace, code] = value.split(':');
          if (namespace !== type || !CHART_CODES[type]?.includes(code ?? '')) faults.push(`${readingKey}.${item.kind}: ${name}=${value} is no ${type} code`);
        }
      }
    }
    expect(faults).toEqual([]);
  });

  it('fills every argument of a kind, and dates the items that fall on a day', () => {
    const reading = sampleReading('Astrology', Date.parse('2026-03-01T12:00:00Z')) as { layers: Array<{ kind: string; items: Array<{ kind: string; date: string | null; args: Record<string, string> }> }> };
    const dates = reading.layers.find((l) => l.kind === 'dates');
    expect(dates?.items.map((i) => i.date)).toEqual(['2026-03-11', '2026-03-21', '2026-04-10']);
    const solarReturn = dates?.items.find((i) => i.kind === 'solarReturn');
    expect(solarReturn?.args).toEqual({ date: '2026-04-10', age: '31' });
  });
});

describe('engine readings', () => {
  it('answers by engine: ready when set up, unavailable when not, no reading for the rest', async () => {
    const rosa = await member('Rosa');
    await rosa.engines([
      { key: 'Astrology', group: 'birthChart', isSetUp: true },
      { key: 'Jyotish', group: 'birthChart', isSetUp: false },
      { key: 'HumanDesign', group: 'birthChart', isImplemented: false },
      { key: 'Skills', group: 'terms' },
    ]);
    const ready = (await (await rosa.get('/engines/Astrology/reading?date=2026-05-02')).json()) as Record<string, unknown>;
    expect(ready).toMatchObject({ engine: 'Astrology', state: 'ready', date: '2026-05-02', summary: { sun: 'sign:leo' } });
    expect((ready.layers as Array<{ kind: string }>).map((l) => l.kind)).toEqual(['today', 'week', 'month', 'dates', 'general']);
    expect(await (await rosa.get('/engines/Jyotish/reading')).json()).toMatchObject({ state: 'unavailable', layers: [] });
    for (const key of ['HumanDesign', 'Skills', 'FourPillars', 'Nope']) {
      const answer = await rosa.get(`/engines/${key}/reading`);
      expect([key, answer.status, ((await answer.json()) as { code: string }).code]).toEqual([key, 404, 'reading_not_found']);
    }
    for (const date of ['May', '2026-02-31', '2026-13-01']) expect([date, (await rosa.get(`/engines/Astrology/reading?date=${date}`)).status]).toEqual([date, 400]);
  });

  it('lets a test set a state, a missing reading or any answer per engine', async () => {
    const rosa = await member('Rosa');
    await rosa.engines([{ key: 'Astrology', group: 'birthChart', isSetUp: true }]);
    const put = (body: Record<string, unknown>) => harness.rawControl('PUT', `/players/${rosa.playerId}/orvantance/readings/Astrology`, body);
    await put({ state: 'resolving' });
    expect(await (await rosa.get('/engines/Astrology/reading')).json()).toMatchObject({ state: 'resolving', layers: [] });
    await put({ missing: true });
    expect((await rosa.get('/engines/Astrology/reading')).status).toBe(404);
    await put({ reading: { State: 'ready', Layers: 'nonsense' } });
    expect(await (await rosa.get('/engines/Astrology/reading')).json()).toEqual({ State: 'ready', Layers: 'nonsense' });
    expect((await put({ state: 'lost' })).status).toBe(400);
  });
});

describe('separation statistics', () => {
  it('counts from the account, with circle counts only in a circle scope', async () => {
    const rosa = await member('Rosa');
    const [identity] = (await (await harness.control('PUT', `/players/${rosa.playerId}/identities`, [{ nickname: 'Rosa' }])).json()) as Array<{ id: string }>;
    const { id: circleId } = (await (
      await harness.control('POST', '/circles', { name: 'Choir', members: [{ playerId: rosa.playerId, identity: { id: identity?.id, nickname: 'Rosa' } }] })
    ).json()) as { id: string };
    const circle = (await (
      await fetch(`${harness.base()}/api/mobile/circles/${circleId}`, { headers: { Authorization: `Bearer ${rosa.token}` } })
    ).json()) as { myMembershipId: string };
    await harness.control('PUT', `/players/${rosa.playerId}/orvantance/separation`, {
      first: 3,
      second: 12,
      third: null,
      fourth: 7,
      circles: { [circle.myMembershipId]: { first: 1, second: 2 } },
    });
    const stats = async (query: string) => (await rosa.get(`/separation/stats?${query}`)).json();
    const counts = { first: 3, second: 12, third: null, fourth: 7 };
    expect(await stats('scope=Member')).toEqual({ ...counts, inCircleFirst: null, inCircleSecond: null, on: true });
    expect(await stats(`scope=Identity&id=${identity?.id}`)).toEqual({ ...counts, inCircleFirst: null, inCircleSecond: null, on: true });
    expect(await stats(`scope=CircleMembership&id=${circle.myMembershipId}`)).toEqual({ ...counts, inCircleFirst: 1, inCircleSecond: 2, on: true });
    expect((await harness.rawControl('PUT', `/players/${rosa.playerId}/orvantance/separation`, { first: -1 })).status).toBe(400);
  });
});
