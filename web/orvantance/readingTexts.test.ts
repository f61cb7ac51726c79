import { describe, expect, it } from 'vitest';
import { ARGUMENT_TYPES, CHART_CODES, READING_KEYS, READING_KINDS, SUMMARY_TYPES } from '../../test-backend/src/resources/readingWords.ts';
import english from '../i18n/locales/en.json';
import { isPluralGroup, translateIn } from '../i18n/translate.ts';
import { readingPair, resolveArg, summaryLines } from './readingText.ts';

// The English reading and chart texts against what the backend sends: every kind with both
// texts, placeholders only of argument names the backend sends for that kind, and a word for
// every code.

type Tree = { readonly [segment: string]: string | Tree };
const reading = (english as unknown as { app: { reading: Record<string, Tree> } }).app.reading;
const chart = (english as unknown as { app: { chart: Record<string, Record<string, string>> } }).app.chart;
const t = (key: string, params?: Readonly<Record<string, string | number | boolean>>) => translateIn('en', key, params);
const placeholders = (text: string) => [...text.matchAll(/\{\{([A-Za-z0-9_]+)\}\}/g)].map((m) => m[1] ?? '');
const expand = (prefix: string, suffixes: string) => suffixes.split(' ').map((s) => `${prefix}${s}`);

// The item kinds that have texts, as the product lists them.
const LISTED: Record<string, string[]> = {
  astrology: [
    ...'beltane decemberSolstice eclipseOnNatal elementDominant elementLacking fullMoon fullMoonOnNatal imbolc juneSolstice jupiterReturn lughnasadh lunarEclipse marchEquinox modalityDominant moonHouse natalAscendant natalAspectConjunct natalAspectHard natalAspectSoft natalMoon natalMoonPhase natalSun newMoon newMoonOnNatal polarHouses retrograde retrogradeBegins retrogradeEnds samhain saturnReturn septemberEquinox solarEclipse solarReturn stelliumHouse stelliumSign sunIngress synastryConjunct synastryHard synastryOverlay synastryScore synastrySigns synastrySoft'.split(' '),
    ...'Sun Mercury Venus Mars Jupiter Saturn Uranus Neptune Pluto'.split(' ').flatMap((planet) => expand(`transit${planet}`, 'Soft Hard Conjunct')),
  ],
  fourPillars:
    'animal balance dateDayClash dateDayCombination dayBranchRelation dayMaster dayStemRelation dayTenGod dominantTenGod lichun lunarNewYear missingElement monthBranchRelation monthPillar nextSolarTerm pairBranchRelation pairDayMasters pairElementSupplied pairStemRelation pillar score solarTermToday taiSui usefulGod weakestElement weekDayRelation yearPillar'.split(
      ' ',
    ),
  jyotish:
    'amavasya antardashaChange bhakootDosha bhakootDoshaCancelled chandra chandraBalaGood chandraBalaHard chandraMangala dashaNow debilitated ekadashi exalted gajakesari grahaOnMoon grahaOppositeMoon guruGocharaGood guruGocharaHard guruIngress janmaNakshatras kootaBhakoot kootaGana kootaGrahaMaitri kootaNadi kootaTara kootaVashya kootaYoni lagna mahadasha mahadashaChange mangalaGocharaGood mangalaGocharaHard moonsIn2And12 moonsIn3And11 moonsIn6And8 moonsInKendra moonsInTrine moonsOpposite nadiDosha nadiDoshaCancelled oppositeGraha ownSign purnima rahuKetuGocharaGood rahuKetuGocharaHard sadeSati sadeSatiEnd sadeSatiStart sameNakshatraLord sankranti score shaniGocharaGood shaniGocharaHard shaniKantaka sharedGraha surya taraFavourable taraJanma taraUnfavourable tenthLords tithi vara weekTaraGood weekTaraHard'.split(
      ' ',
    ),
  humanDesign: [
    ...expand('authority', 'Ego Emotional Lunar Mental Sacral SelfProjected Splenic'),
    'definedChannel',
    ...expand('definition', 'None Single Split TripleSplit QuadrupleSplit'),
    'earthToday',
    'incarnationCross',
    'moonCompletesChannel',
    ...expand('open', 'Ajna G Head Heart Root Sacral SolarPlexus Spleen Throat'),
    ...expand('profile', '13 14 24 25 35 36 41 46 51 52 62 63'),
    'raveNewYear',
    ...expand('reveal', 'Center Companionship Compromise Dominance Electromagnetic Profiles Score Types'),
    ...'slowTransitCompletesChannel slowTransitOnGate slowTransitReachesGate solarReturn sunEntersGate sunToday transitCompletesChannel transitDefinesCenter transitEchoesChannel transitEntersGate'.split(' '),
    ...expand('type', 'Generator ManifestingGenerator Manifestor Projector Reflector'),
  ],
};
const TEXTS_PER_KEY = { astrology: 141, fourPillars: 57, jyotish: 129, humanDesign: 125 };
const CHART_COUNTS: Record<string, number> = {
  angle: 4, animal: 12, aspect: 6, authority: 7, bhava: 12, branch: 12, branchRelation: 7, center: 9, channel: 36, channelRelation: 4,
  circuit: 3, crossAngle: 3, cycle: 5, definition: 5, eclipseKind: 4, element: 4, elementTrait: 4, facet: 3, gana: 3, gate: 64, graha: 9,
  grahaRelation: 4, hdType: 5, house: 12, houseSystem: 2, houseTheme: 12, koota: 7, line: 6, modality: 3, modalityTrait: 3, moonPhase: 8,
  moonPhaseTrait: 8, nadi: 3, nakshatra: 27, pillar: 4, planet: 13, pointTheme: 16, polarity: 2, profile: 12, rashi: 12, relation: 7,
  sign: 12, signTrait: 12, solarTerm: 24, stem: 10, stemRelation: 2, strategy: 4, strength: 3, tara: 9, tenGod: 10, tithi: 30,
  vashyaClass: 5, wuxing: 5, yoni: 14,
};

function leafCount(tree: Tree): number {
  // A text in the forms a count takes is one text.
  return Object.values(tree).reduce((sum, node) => sum + (typeof node === 'string' || isPluralGroup(node) ? 1 : leafCount(node)), 0);
}

describe('the English reading texts', () => {
  it.each(READING_KEYS)('%s: every listed kind has both texts, and nothing else has texts', (key) => {
    const group = reading[key] as Tree;
    const withTexts = Object.keys(group).filter((kind) => kind !== 'summary');
    expect(withTexts.sort()).toEqual([...(LISTED[key] ?? [])].sort());
    for (const kind of withTexts) expect([kind, Object.keys(group[kind] as Tree).sort()]).toEqual([kind, ['jargon', 'plain']]);
    expect(leafCount(group)).toBe(TEXTS_PER_KEY[key]);
  });

  it.each(READING_KEYS)('%s: a text uses only argument names the backend sends for its kind, and the backend sends them all', (key) => {
    const faults: string[] = [];
    for (const [kind, names] of Object.entries(READING_KINDS[key])) {
      const texts = reading[key]?.[kind] as Record<string, string | { other: string }> | undefined;
      const text = (value: string | { other: string } | undefined) => (typeof value === 'object' ? value.other : (value ?? ''));
      const used = new Set([...placeholders(text(texts?.jargon)), ...placeholders(text(texts?.plain))]);
      for (const name of used) if (!names.includes(name)) faults.push(`${kind}: {{${name}}} is never sent`);
      for (const name of names) if (!used.has(name)) faults.push(`${kind}: ${name} is sent but shown nowhere`);
      for (const name of names) if (ARGUMENT_TYPES[key][name] === undefined) faults.push(`${kind}: ${name} has no type`);
    }
    expect(Object.keys(READING_KINDS[key]).sort()).toEqual([...(LISTED[key] ?? [])].sort());
    expect(faults).toEqual([]);
  });

  it.each(READING_KEYS)('%s: the summary lines are the backend summary keys, each with {{value}}', (key) => {
    const summary = reading[key]?.summary as Record<string, string>;
    expect(Object.keys(summary).sort()).toEqual(Object.keys(SUMMARY_TYPES[key]).sort());
    for (const text of Object.values(summary)) expect(placeholders(text)).toEqual(['value']);
  });

  it('has every chart namespace with its count, a word for every code the backend sends, and no other', () => {
    expect(Object.fromEntries(Object.entries(chart).map(([namespace, words]) => [namespace, Object.keys(words).length]))).toEqual(CHART_COUNTS);
    expect(Object.fromEntries(Object.entries(chart).map(([namespace, words]) => [namespace, Object.keys(words)]))).toEqual(
      Object.fromEntries(Object.entries(CHART_CODES).map(([namespace, codes]) => [namespace, [...codes]])),
    );
    const types = READING_KEYS.flatMap((key) => [...Object.values(ARGUMENT_TYPES[key]), ...Object.values(SUMMARY_TYPES[key])]);
    expect(types.filter((type) => type !== 'number' && type !== 'date' && chart[type] === undefined)).toEqual([]);
  });

  it('reads as the product gives its examples', () => {
    expect(t('app.reading.astrology.transitSunSoft.jargon')).toBe('Transiting {{transit}} {{aspect}} natal {{natal}}, orb {{orb}}.');
    expect([t('app.chart.planet.sun'), t('app.chart.aspect.trine'), t('app.chart.strength.balanced')]).toEqual(['Sun', 'trine', 'balanced']);
    expect(resolveArg('planet:northNode', t, 'en')).toBe('North Node');
    const item = { kind: 'transitSunSoft', args: { transit: 'planet:sun', aspect: 'aspect:trine', natal: 'planet:moon', orb: '1.2°' } };
    expect(readingPair('Astrology', item, t, 'en').jargon).toBe('Transiting Sun trine natal Moon, orb 1.2°.');
    expect(summaryLines('Jyotish', { moonNakshatra: 'nakshatra:rohini', lagna: 'rashi:simha' }, t, 'en')).toEqual([
      'Janma nakshatra Rohini',
      'Simha (Leo) lagna',
    ]);
  });
});
