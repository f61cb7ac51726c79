import { HttpError } from '../http.ts';
import { ARGUMENT_TYPES, CHART_CODES, READING_KINDS, type ReadingKey } from './readingWords.ts';

// The readings of the four birth-chart engines, as the backend would write them out of a
// member's birth data: layers for today, the week, the month, dates to come and the chart in
// general, with focuses, weights, dates and arguments that use the real codes.

export const READING_ENGINES: ReadonlyMap<string, ReadingKey> = new Map([
  ['Astrology', 'astrology'],
  ['FourPillars', 'fourPillars'],
  ['Jyotish', 'jyotish'],
  ['HumanDesign', 'humanDesign'],
]);

const DAY_MS = 24 * 3600_000;
const NUMBERS: Readonly<Record<string, string>> = { orb: '1.4°', count: '4', age: '29', score: '72', points: '24', max: '36' };

export interface SampleItem {
  kind: string;
  focus?: string;
  individual?: boolean;
  weight?: number;
  /** Days from the reading's day; a dated item carries its day. */
  inDays?: number;
  args?: Record<string, string>;
}

type Layers = Partial<Record<'today' | 'week' | 'month' | 'dates' | 'general', SampleItem[]>>;

interface Sample {
  summary: Record<string, string>;
  layers: Layers;
}

const SAMPLES: Readonly<Record<ReadingKey, Sample>> = {
  astrology: {
    summary: { sun: 'sign:leo', moon: 'sign:cancer', ascendant: 'sign:libra' },
    layers: {
      today: [
        { kind: 'moonHouse', weight: 2, args: { house: 'house:7', houseTheme: 'houseTheme:7' } },
        { kind: 'transitVenusSoft', focus: 'friendship', weight: 3, args: { transit: 'planet:venus', aspect: 'aspect:trine', natal: 'planet:moon', orb: '1.4°' } },
        { kind: 'transitMarsHard', focus: 'work', weight: 2, args: { transit: 'planet:mars', aspect: 'aspect:square', natal: 'planet:sun', orb: '0.8°' } },
        { kind: 'fullMoon', individual: false, inDays: 0, args: { sign: 'sign:sagittarius' } },
      ],
      week: [
        { kind: 'transitMercuryConjunct', focus: 'work', weight: 2, args: { transit: 'planet:mercury', natal: 'planet:mercury', orb: '2.0°' } },
        { kind: 'sunIngress', individual: false, inDays: 3, args: { sign: 'sign:virgo', signTrait: 'signTrait:virgo' } },
      ],
      month: [{ kind: 'retrograde', individual: false, args: { planet: 'planet:mercury', sign: 'sign:virgo', theme: 'pointTheme:mercury' } }],
      dates: [
        { kind: 'retrogradeBegins', individual: false, inDays: 10, args: { planet: 'planet:mercury', sign: 'sign:virgo', theme: 'pointTheme:mercury' } },
        { kind: 'newMoonOnNatal', focus: 'chemistry', inDays: 20, args: { sign: 'sign:libra', natal: 'planet:venus', orb: '0.5°', theme: 'pointTheme:venus' } },
        { kind: 'solarReturn', inDays: 40, args: { age: '31' } },
      ],
      general: [
        { kind: 'natalSun', weight: 3, args: { sign: 'sign:leo', house: 'house:10', signTrait: 'signTrait:leo' } },
        { kind: 'natalMoon', weight: 3, args: { sign: 'sign:cancer', house: 'house:9', signTrait: 'signTrait:cancer' } },
        { kind: 'natalAscendant', weight: 3, args: { sign: 'sign:libra', signTrait: 'signTrait:libra' } },
        { kind: 'elementDominant', args: { element: 'element:fire', count: '4', elementTrait: 'elementTrait:fire' } },
        { kind: 'natalAspectSoft', focus: 'friendship', args: { planet: 'planet:venus', aspect: 'aspect:sextile', other: 'planet:jupiter', orb: '3.1°' } },
      ],
    },
  },
  fourPillars: {
    summary: { dayMaster: 'stem:yi', animal: 'animal:horse', element: 'wuxing:wood' },
    layers: {
      today: [
        { kind: 'dayBranchRelation', weight: 2, args: { otherBranch: 'branch:xu', branch: 'branch:mao', branchRelation: 'branchRelation:combination' } },
        { kind: 'dayTenGod', focus: 'work', args: { stem: 'stem:ren', tenGod: 'tenGod:directResource' } },
      ],
      week: [{ kind: 'weekDayRelation', focus: 'family', inDays: 2, args: { otherBranch: 'branch:you', branch: 'branch:mao', branchRelation: 'branchRelation:clash' } }],
      dates: [
        { kind: 'nextSolarTerm', individual: false, inDays: 9, args: { term: 'solarTerm:bailu' } },
        { kind: 'dateDayCombination', focus: 'friendship', inDays: 5, args: { otherBranch: 'branch:xu', branch: 'branch:mao' } },
      ],
      general: [
        { kind: 'dayMaster', weight: 3, args: { dayMaster: 'stem:yi', polarity: 'polarity:yin', element: 'wuxing:wood' } },
        { kind: 'yearPillar', weight: 2, args: { stem: 'stem:geng', branch: 'branch:wu' } },
        { kind: 'animal', weight: 2, args: { animal: 'animal:horse', branch: 'branch:wu' } },
        { kind: 'balance', args: { dayMaster: 'stem:yi', strength: 'strength:balanced' } },
        { kind: 'usefulGod', args: { element: 'wuxing:water' } },
      ],
    },
  },
  jyotish: {
    summary: { moonNakshatra: 'nakshatra:rohini', moonRashi: 'rashi:vrishabha', lagna: 'rashi:simha' },
    layers: {
      today: [
        { kind: 'tithi', individual: false, args: { tithi: 'tithi:shukla5' } },
        { kind: 'taraFavourable', weight: 2, args: { nakshatra: 'nakshatra:hasta', tara: 'tara:sadhana' } },
        { kind: 'chandraBalaGood', focus: 'family', args: { rashi: 'rashi:kanya', bhava: 'bhava:5' } },
      ],
      week: [{ kind: 'weekTaraHard', focus: 'work', inDays: 3, args: { nakshatra: 'nakshatra:ardra', tara: 'tara:vipat' } }],
      month: [{ kind: 'guruGocharaGood', args: { rashi: 'rashi:karka', bhava: 'bhava:3' } }],
      dates: [
        { kind: 'purnima', individual: false, inDays: 8 },
        { kind: 'antardashaChange', inDays: 60, args: { antardasha: 'graha:budha', mahadasha: 'graha:shukra' } },
      ],
      general: [
        { kind: 'chandra', weight: 3, args: { rashi: 'rashi:vrishabha', nakshatra: 'nakshatra:rohini' } },
        { kind: 'lagna', weight: 3, args: { rashi: 'rashi:simha' } },
        { kind: 'surya', weight: 2, args: { rashi: 'rashi:karka', nakshatra: 'nakshatra:pushya' } },
        { kind: 'gajakesari', focus: 'work', args: { bhava: 'bhava:10' } },
      ],
    },
  },
  humanDesign: {
    summary: { type: 'hdType:generator', profile: 'profile:24', authority: 'authority:sacral' },
    layers: {
      today: [
        { kind: 'sunToday', individual: false, args: { gate: 'gate:64', line: 'line:3' } },
        { kind: 'earthToday', individual: false, args: { gate: 'gate:63', line: 'line:3' } },
        { kind: 'transitDefinesCenter', focus: 'chemistry', args: { planet: 'planet:moon', center: 'center:heart' } },
      ],
      week: [{ kind: 'transitCompletesChannel', focus: 'friendship', args: { planet: 'planet:mercury', gate: 'gate:40', channel: 'channel:community' } }],
      dates: [
        { kind: 'sunEntersGate', individual: false, inDays: 4, args: { gate: 'gate:47' } },
        { kind: 'slowTransitReachesGate', inDays: 30, args: { planet: 'planet:saturn', gate: 'gate:21' } },
      ],
      general: [
        { kind: 'typeGenerator', weight: 3 },
        { kind: 'authoritySacral', weight: 3 },
        { kind: 'profile24', weight: 2 },
        { kind: 'definitionSingle' },
        { kind: 'definedChannel', focus: 'work', args: { channel: 'channel:community', circuit: 'circuit:tribal' } },
        { kind: 'openHead' },
      ],
    },
  },
};

/** YYYY-MM-DD of a moment, in UTC: the backend's notion of the day. */
export function dayOf(ms: number): string {
  return new Date(ms).toISOString().slice(0, 10);
}

/** A value of the argument's type, for an argument a sample leaves out. */
function sampleValue(readingKey: ReadingKey, name: string, dayMs: number): string {
  const type = ARGUMENT_TYPES[readingKey][name] ?? 'number';
  if (type === 'date') return dayOf(dayMs);
  if (type === 'number') return NUMBERS[name] ?? '1';
  return `${type}:${CHART_CODES[type]?.[0] ?? ''}`;
}

function itemOf(readingKey: ReadingKey, sample: SampleItem, todayMs: number) {
  const dayMs = todayMs + (sample.inDays ?? 0) * DAY_MS;
  const names = READING_KINDS[readingKey][sample.kind] ?? Object.keys(sample.args ?? {});
  const args: Record<string, string> = {};
  for (const name of names) args[name] = sample.args?.[name] ?? sampleValue(readingKey, name, dayMs);
  return {
    kind: sample.kind,
    focus: sample.focus ?? null,
    individual: sample.individual ?? true,
    date: sample.inDays === undefined ? null : dayOf(dayMs),
    weight: sample.weight ?? 1,
    args,
  };
}

/** The ready reading of an engine on a day. */
export function sampleReading(engine: string, nowMs: number): Record<string, unknown> {
  const readingKey = READING_ENGINES.get(engine);
  if (readingKey === undefined) throw new HttpError(404, 'This engine writes no reading.', 'reading_not_found');
  const sample = SAMPLES[readingKey];
  return {
    engine,
    state: 'ready',
    date: dayOf(nowMs),
    zone: 'Europe/Berlin',
    summary: sample.summary,
    layers: Object.entries(sample.layers).map(([kind, items]) => ({ kind, items: items.map((item) => itemOf(readingKey, item, nowMs)) })),
  };
}

/** A reading without items: the birthplace is still being located, or the time of birth is missing. */
export function pendingReading(engine: string, state: 'resolving' | 'unavailable', nowMs: number): Record<string, unknown> {
  return { engine, state, date: dayOf(nowMs), zone: null, summary: {}, layers: [] };
}

/** Every sample, for the check that they speak the words the client has texts for. */
export function allSamples(): Array<{ readingKey: ReadingKey; layer: string; item: SampleItem }> {
  return Object.entries(SAMPLES).flatMap(([readingKey, sample]) =>
    Object.entries(sample.layers).flatMap(([layer, items]) => items.map((item) => ({ readingKey: readingKey as ReadingKey, layer, item }))),
  );
}

