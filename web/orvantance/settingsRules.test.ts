import { describe, expect, it } from 'vitest';
import { normaliseEngineSetting, type EngineSetting } from '../api/orvantanceRecords.ts';
import { t } from '../i18n/index.ts';
import {
  engineFieldsChange,
  engineStateChange,
  entryBody,
  facetsChange,
  facetsOnOf,
  navigationRows,
  navigationStatus,
  notifyChange,
  selectedLevel,
  shownEngineNotify,
  shownEngineState,
  strangersChange,
  thresholdChange,
} from './settingsRules.ts';

function engine(fields: Partial<EngineSetting> & { key: string }): EngineSetting {
  return {
    ...normaliseEngineSetting({ isImplemented: true, isSetUp: true, on: true, notifyLevel: 'Quietly' }),
    ...fields,
  };
}

const ALL = ['Friendship', 'Work', 'Chemistry'];

describe('what each control sends', () => {
  const inheritingOn = engine({ key: 'Separation', state: 'inherit', on: true, facets: ALL });
  const inheritingOff = engine({ key: 'Separation', state: 'inherit', on: false, facets: ALL });
  const ownOff = engine({ key: 'Separation', state: 'off', on: false, facets: ALL });

  it.each([
    ['trigger level', thresholdChange('High'), { threshold: 'High' }],
    ['trigger level back to inherited', thresholdChange('Inherit'), { threshold: 'Inherit' }],
    ['notification level', notifyChange('Never'), { notifyLevel: 'Never' }],
    ['strangers nearby', strangersChange(true), { nearbyStrangers: true }],
    ['engine state', engineStateChange(inheritingOn, 'off'), { engines: [{ key: 'Separation', state: 'off' }] }],
    ['engine state back to inherited', engineStateChange(ownOff, 'inherit'), { engines: [{ key: 'Separation', state: 'inherit' }] }],
    // A change beside the state makes the inherited on or off the scope's own.
    ['notifications of an engine inheriting on', engineFieldsChange(inheritingOn, { notifyLevel: 'Immediately' }), { engines: [{ key: 'Separation', state: 'on', notifyLevel: 'Immediately' }] }],
    ['notifications of an engine inheriting off', engineFieldsChange(inheritingOff, { notifyLevel: 'Inherit' }), { engines: [{ key: 'Separation', state: 'off', notifyLevel: 'Inherit' }] }],
    ['show path of an engine with its own off', engineFieldsChange(ownOff, { showPath: true }), { engines: [{ key: 'Separation', state: 'off', showPath: true }] }],
    ['facets of an engine inheriting on', facetsChange(inheritingOn, 'Work'), { engines: [{ key: 'Separation', state: 'on', facets: 'Friendship,Work' }] }],
    ['facets back to inherited', facetsChange(ownOff, 'Inherit'), { engines: [{ key: 'Separation', state: 'off', facets: 'Inherit' }] }],
    ['an unknown state counts as inherited', engineFieldsChange(engine({ key: 'X', state: 'paused', on: true }), { showPath: false }), { engines: [{ key: 'X', state: 'on', showPath: false }] }],
  ])('%s', (_case, change, body) => {
    expect(change).toEqual(body);
  });

  const facetsText = (e: EngineSetting, pressed: string) => (facetsChange(e, pressed) as { engines: [{ facets: string }] }).engines[0].facets;

  it('builds the facets in the engine order on adding, keeps the on order on removing', () => {
    // Nothing on yet: the first press turns one facet on, the next ones follow the engine's order.
    let current = engine({ key: 'Interests', facets: ALL, facetsOn: [] });
    const steps: string[] = [];
    for (const press of ['Chemistry', 'Friendship', 'Chemistry', 'Friendship']) {
      const text = facetsText(current, press);
      steps.push(text);
      current = { ...current, facetsOn: text === '' ? [] : text.split(',') };
    }
    expect(steps).toEqual(['Chemistry', 'Friendship,Chemistry', 'Friendship', '']);
  });

  it.each([
    ['without facetsOn only the first facet is on; adding keeps the engine order', { facets: ALL, facetsOn: null }, 'Chemistry', 'Friendship,Chemistry'],
    ['without facetsOn pressing the first facet turns everything off', { facets: ALL, facetsOn: null }, 'Friendship', ''],
    ['removing keeps the order the facets were on in', { facets: ALL, facetsOn: ['Chemistry', 'Work', 'Friendship'] }, 'Work', 'Chemistry,Friendship'],
    ['adding drops a facet the engine no longer offers', { facets: ['Work', 'Chemistry'], facetsOn: ['Friendship', 'Chemistry'] }, 'Work', 'Work,Chemistry'],
    ['adding puts the new facet in its place', { facets: ALL, facetsOn: ['Chemistry'] }, 'Work', 'Work,Chemistry'],
  ])('%s', (_case, fields, pressed, text) => {
    expect(facetsText(engine({ key: 'Interests', ...fields }), pressed)).toBe(text);
  });

  it.each([
    [{ facets: ['Work', 'Chemistry'], facetsOn: null }, ['Work']],
    [{ facets: [], facetsOn: null }, []],
    [{ facets: ALL, facetsOn: [] }, []],
    [{ facets: ALL, facetsOn: ['Chemistry'] }, ['Chemistry']],
  ])('facets on of %j', (fields, on) => {
    expect(facetsOnOf(fields)).toEqual(on);
  });
});

describe('what the rows show selected', () => {
  it.each([
    ['own value wins', 'High', 'Low', true, 'High'],
    ['inherited with an inherit option', null, 'Low', true, 'Inherit'],
    ['inherited in the account scope', null, 'Low', false, 'Low'],
  ])('levels: %s', (_case, own, effective, hasInherit, shown) => {
    expect(selectedLevel(own, effective, hasInherit)).toBe(shown);
  });

  it.each([
    ['inherit with an inherit option', { state: 'inherit', on: false }, true, 'inherit'],
    ['inherit in the account scope shows the effective on', { state: 'inherit', on: true }, false, 'on'],
    ['inherit in the account scope shows the effective off', { state: 'inherit', on: false }, false, 'off'],
    ['own off', { state: 'off', on: false }, true, 'off'],
  ])('state: %s', (_case, fields, hasInherit, shown) => {
    expect(shownEngineState(engine({ key: 'Music', ...fields }), hasInherit)).toBe(shown);
  });

  it.each([
    [{ notifyOwn: 'Never', notifyLevel: 'Quietly' }, true, 'Never'],
    [{ notifyOwn: null, notifyLevel: 'Quietly' }, true, 'Inherit'],
    [{ notifyOwn: null, notifyLevel: 'Quietly' }, false, 'Quietly'],
  ])('engine notifications %j', (fields, hasInherit, shown) => {
    expect(shownEngineNotify(engine({ key: 'Music', ...fields }), hasInherit)).toBe(shown);
  });
});

describe('the navigation rows', () => {
  const keys = (list: string[], chart = true) =>
    navigationRows([...list.map((key) => engine({ key, group: 'x' })), ...(chart ? [engine({ key: 'Astrology', group: 'birthChart' }), engine({ key: 'Jyotish', group: 'birthChart' })] : [])]).map((row) =>
      row.kind === 'engine' ? row.engine.key : `chart(${row.count})`,
    );

  it.each([
    ['between Interests and Separation', ['Skills', 'Interests', 'Separation', 'Contacts', 'Music'], true, ['Skills', 'Interests', 'chart(2)', 'Separation', 'Contacts', 'Music']],
    ['right before Contacts when it comes first', ['Separation', 'Contacts', 'Skills', 'Interests'], true, ['Separation', 'chart(2)', 'Contacts', 'Skills', 'Interests']],
    ['last without Contacts and Interests', ['Skills', 'Separation'], true, ['Skills', 'Separation', 'chart(2)']],
    ['no row without birth-chart engines', ['Skills', 'Interests'], false, ['Skills', 'Interests']],
  ])('puts the birth-chart row %s', (_case, list, chart, expected) => {
    expect(keys(list, chart)).toEqual(expected);
  });

  const counts = { skillCount: 4, interestCount: 7 };
  it.each([
    ['not implemented', { key: 'Music', isImplemented: false, inputs: ['music'] }, 'Same as account', { text: 'Not available yet', tone: 'secondary' }],
    ['no inputs: no status whatever its state', { key: 'Separation', inputs: [], on: false }, 'Same as account', null],
    ['not set up', { key: 'Interests', inputs: ['terms'], isSetUp: false }, null, { text: 'add interests', tone: 'hero' }],
    ['skills on', { key: 'Skills', inputs: ['terms'], on: true, state: 'on' }, null, { text: '4 · edit', tone: 'hero' }],
    ['interests on', { key: 'Interests', inputs: ['terms'], on: true }, null, { text: '7 · edit', tone: 'hero' }],
    ['skills off', { key: 'Skills', inputs: ['terms'], on: false, state: 'off' }, null, { text: 'Off', tone: 'secondary' }],
    ['inheriting, with facets', { key: 'Astrology', inputs: ['birthChart'], state: 'inherit', on: true, facets: ALL, facetsOn: ['Work', 'Chemistry'] }, 'Same as account', { text: 'Same as account · Work, Chemistry', tone: 'hero' }],
    ['inheriting in the account scope', { key: 'Astrology', inputs: ['birthChart'], state: 'inherit', on: true, facets: ALL, facetsOn: [] }, null, { text: 'On · Nothing', tone: 'hero' }],
    ['off with facets shows no facets', { key: 'Astrology', inputs: ['birthChart'], state: 'off', on: false, facets: ALL }, 'Same as this identity', { text: 'Off', tone: 'secondary' }],
  ])('status: %s', (_case, fields, inheritLabel, status) => {
    expect(navigationStatus(engine(fields), counts, inheritLabel, t)).toEqual(status);
  });
});

describe('the body of an engine screen', () => {
  it.each([
    ['not listed', undefined, 'notListed'],
    ['listed, not implemented', engine({ key: 'Music', isImplemented: false }), 'notImplemented'],
    ['set up', engine({ key: 'Music' }), 'body'],
    ['not set up', engine({ key: 'Music', isSetUp: false }), 'setup'],
  ])('%s', (_case, listed, body) => {
    expect(entryBody(listed)).toBe(body);
  });
});
