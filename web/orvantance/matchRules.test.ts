import { describe, expect, it } from 'vitest';
import type { MatchEngine, OrvantanceMatch, RevealEntry, RevealItem } from '../api/orvantanceRecords.ts';
import { ALL_PICK, answeredMatch, engineChipText, matchSection, memberSide, revealItemText, revealTermIds, togglePick, yesChoice } from './matchRules.ts';

const t = (key: string, params?: Record<string, unknown>) => (params ? `${key} ${JSON.stringify(params)}` : key);

describe('what the match screen shows', () => {
  it.each<[string, string, string | null, boolean, boolean, string]>([
    ['open, unanswered', 'Open', null, false, false, 'answer'],
    ['open, said yes', 'Open', 'Yes', false, false, 'saidYes'],
    ['open, said no', 'Open', 'No', false, false, 'closed'],
    ['connected and revealed', 'Connected', 'Yes', true, true, 'seeWhy'],
    ['connected, asked by the member only', 'Connected', 'Yes', false, true, 'waiting'],
    ['connected, asked by nobody', 'Connected', 'Yes', false, false, 'askReveal'],
    ['expired', 'Expired', null, false, false, 'closed'],
  ])('%s', (_, state, myAnswer, revealed, revealedByMe, expected) => {
    expect(matchSection({ state, myAnswer, revealed, revealedByMe })).toBe(expected);
  });
});

describe('identity picks', () => {
  it('lets "all" and single identities exclude each other', () => {
    let picks = togglePick(new Set(), 'a');
    picks = togglePick(picks, 'b');
    expect([...picks]).toEqual(['a', 'b']);
    picks = togglePick(picks, ALL_PICK);
    expect([...picks]).toEqual([ALL_PICK]);
    picks = togglePick(picks, 'a');
    expect([...picks]).toEqual(['a']);
    expect([...togglePick(new Set([ALL_PICK]), ALL_PICK)]).toEqual([]);
    expect([...togglePick(new Set(['a']), 'a')]).toEqual([]);
  });

  it.each<[string, string[], number, { identityIds: string[]; allIdentities: boolean }]>([
    ['all', [ALL_PICK], 3, { identityIds: [], allIdentities: true }],
    ['some', ['a', 'c'], 3, { identityIds: ['a', 'c'], allIdentities: false }],
    ['nothing picked', [], 3, { identityIds: [], allIdentities: false }],
    ['a single identity', [ALL_PICK], 1, { identityIds: [], allIdentities: false }],
  ])('a yes with %s', (_, picks, count, expected) => {
    expect(yesChoice(new Set(picks), count)).toEqual(expected);
  });

  it('keeps the history and identities the answer leaves out', () => {
    const previous = { id: 'm', history: [{ id: 'h' }], myIdentities: [{ id: 'i', nickname: 'Ann' }] } as unknown as OrvantanceMatch;
    const kept = answeredMatch(previous, { id: 'm', history: null, myIdentities: [] } as unknown as OrvantanceMatch);
    expect(kept.history).toEqual([{ id: 'h' }]);
    expect(kept.myIdentities).toEqual([{ id: 'i', nickname: 'Ann' }]);
    const replaced = answeredMatch(previous, { id: 'm', history: [{ id: 'x' }], myIdentities: [{ id: 'j', nickname: 'Bo' }] } as unknown as OrvantanceMatch);
    expect(replaced.history).toEqual([{ id: 'x' }]);
  });

  it.each<[MatchEngine, string]>([
    [{ key: 'Skills', direction: 'mine', facet: 'Work' }, 'app.orvantance.engines.Skills · app.orvantance.screen.needMine · app.orvantance.facets.Work'],
    [{ key: 'Skills', direction: 'theirs', facet: null }, 'app.orvantance.engines.Skills · app.orvantance.screen.needTheirs'],
    [{ key: 'Interests', direction: 'mine', facet: null }, 'app.orvantance.engines.Interests'],
    [{ key: 'Telepathy', direction: null, facet: 'Odd' }, 'Telepathy · Odd'],
  ])('engine chip %j', (entry, expected) => {
    expect(engineChipText(entry, t)).toBe(expected);
  });
});

describe('the reveal', () => {
  const entry = (engine: string, direction: string | null, items: RevealItem[] = []): RevealEntry => ({ engine, facet: null, direction, items });
  const engine = (key: string, direction: MatchEngine['direction']): MatchEngine => ({ key, direction, facet: null });

  it.each<[string, MatchEngine[], RevealEntry[], 'low' | 'high' | null]>([
    ['theirs with high is low', [engine('Skills', 'theirs')], [entry('Skills', 'high')], 'low'],
    ['mine with low is low', [engine('Skills', 'mine')], [entry('Skills', 'low')], 'low'],
    ['mine with high is high', [engine('Skills', 'mine')], [entry('Skills', 'high')], 'high'],
    ['theirs with low is high', [engine('Skills', 'theirs')], [entry('Skills', 'low')], 'high'],
    ['the first pair decides', [engine('Music', null), engine('Interests', 'mine'), engine('Skills', 'theirs')], [entry('Skills', 'low'), entry('Interests', 'low')], 'low'],
    ['an entry without a direction is skipped', [engine('Skills', 'mine'), engine('Interests', 'mine')], [entry('Skills', null), entry('Interests', 'high')], 'high'],
    ['nothing to go by', [engine('Skills', null)], [entry('Skills', 'low')], null],
  ])('side: %s', (_, engines, reveal, expected) => {
    expect(memberSide({ engines, reveal })).toBe(expected);
  });

  const names = new Map([['t1', 'Guitar']]);
  it.each<[string, RevealItem, 'low' | 'high' | null, string]>([
    ['a term by its fetched name and the member side', { kind: 'term', args: { termId: 't1', name: 'guitar', lowDirection: 'Offer', highDirection: 'Need' } }, 'low', 'Guitar · app.orvantance.terms.Offer'],
    ['a term by its id argument, the other side', { kind: 'term', args: { id: 't1', highDirection: 'Need' } }, 'high', 'Guitar · app.orvantance.terms.Need'],
    ['a term without a fetched name', { kind: 'term', args: { termId: 't9', name: 'Chess' } }, null, 'Chess'],
    ['a term with nothing to name it', { kind: 'term', args: { termId: 't9', lowDirection: 'Sideways' } }, 'low', 'app.orvantance.reveal.term'],
    ['a path through names', { kind: 'path', args: { names: 'Ann, Bo' } }, null, 'app.orvantance.reveal.through {"names":"Ann, Bo"}'],
    ['a path through someone', { kind: 'path', args: {} }, null, 'app.orvantance.reveal.throughSomeone'],
    ['one path, no names', { kind: 'paths', args: { count: 1 } }, null, 'app.orvantance.reveal.throughSomeone'],
    ['three paths with names', { kind: 'paths', args: { count: 3, names: 'Ann' } }, null, 'app.orvantance.reveal.pathsCount {"count":3} · app.orvantance.reveal.through {"names":"Ann"}'],
    ['another kind with a text', { kind: 'song', args: { title: 'Blue', text: 'Both love Blue' } }, null, 'Both love Blue'],
    ['another kind by its arguments', { kind: 'song', args: { artist: 'X', year: 1999 } }, null, 'artist: X · year: 1999'],
    ['another kind with an argument left empty', { kind: 'song', args: { artist: 'X', cover: '' } }, null, 'artist: X'],
    ['another kind without arguments', { kind: 'song', args: {} }, null, 'song'],
  ])('item: %s', (_, item, side, expected) => {
    expect(revealItemText(item, side, names, t)).toBe(expected);
  });

  it('collects every term id once', () => {
    const reveal = [entry('Skills', 'low', [{ kind: 'term', args: { termId: 'a' } }, { kind: 'path', args: { id: 'p' } }]), entry('Interests', null, [{ kind: 'term', args: { id: 'b' } }, { kind: 'term', args: { termId: 'a' } }])];
    expect(revealTermIds(reveal)).toEqual(['a', 'b']);
    expect(revealTermIds(null)).toEqual([]);
  });
});
