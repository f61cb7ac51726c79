import type { MatchEngine, OrvantanceMatch, RevealEntry, RevealItem } from '../api/orvantanceRecords.ts';
import { apiPath } from '../api/paths.ts';
import { dotted, inSentence } from '../i18n/index.ts';
import { avatarSeed } from '../ui/avatar.ts';
import { isBirthChartEngineKey } from './engines.ts';
import { engineName, facetName, type TextOf } from './words.ts';

// The rules of the open-match and reveal screens, as plain functions over plain data.

/** What the match screen shows below its head, by the match's state. */
export type MatchSection = 'answer' | 'saidYes' | 'seeWhy' | 'waiting' | 'askReveal' | 'closed';

export function matchSection(match: Pick<OrvantanceMatch, 'state' | 'myAnswer' | 'revealed' | 'revealedByMe'>): MatchSection {
  if (match.state === 'Open') {
    if (match.myAnswer === undefined || match.myAnswer === null) return 'answer';
    return match.myAnswer === 'Yes' ? 'saidYes' : 'closed';
  }
  if (match.state === 'Connected') {
    if (match.revealed) return 'seeWhy';
    return match.revealedByMe ? 'waiting' : 'askReveal';
  }
  return 'closed';
}

/** The other member's name as the screens say it. */
export function otherName(match: Pick<OrvantanceMatch, 'other'>, t: TextOf): string {
  const nickname = match.other?.nickname;
  return nickname ? nickname : t('app.connections.unknownMember');
}

/** The seed of the generated picture when the other member has none. */
export function otherSeed(match: Pick<OrvantanceMatch, 'other' | 'otherPlayerId'>): string {
  return avatarSeed(match.other?.id, match.otherPlayerId);
}

// ---- answering as picked identities ----

/** Stands among the picks for "All my identities". */
export const ALL_PICK = 'all';

export type Picks = ReadonlySet<string>;

/** Pressing a chip: "all" clears every pick or unpicks itself; an identity unpicks "all" and toggles. */
export function togglePick(picks: Picks, pressed: string): Picks {
  if (pressed === ALL_PICK) return picks.has(ALL_PICK) ? new Set() : new Set([ALL_PICK]);
  const next = new Set(picks);
  next.delete(ALL_PICK);
  if (next.has(pressed)) next.delete(pressed);
  else next.add(pressed);
  return next;
}

export interface AnswerChoice {
  identityIds: string[];
  allIdentities: boolean;
}

/** What a yes names: all identities, the picked ones, or none (nothing picked, or only one identity). */
export function yesChoice(picks: Picks, identityCount: number): AnswerChoice {
  if (identityCount <= 1) return { identityIds: [], allIdentities: false };
  if (picks.has(ALL_PICK)) return { identityIds: [], allIdentities: true };
  return { identityIds: [...picks], allIdentities: false };
}

/** The answered record in place of the shown one, keeping what the answer leaves out. */
export function answeredMatch(previous: OrvantanceMatch | null, answer: OrvantanceMatch): OrvantanceMatch {
  const next = { ...answer };
  if ((next.history === undefined || next.history === null || next.history.length === 0) && previous?.history) next.history = previous.history;
  if ((next.myIdentities === undefined || next.myIdentities.length === 0) && previous?.myIdentities) next.myIdentities = previous.myIdentities;
  return next;
}

/** One engine of the match as a chip: its name, what is needed by whom for skills, and the facet. */
export function engineChipText(entry: MatchEngine, t: TextOf): string {
  const parts = [engineName(entry.key, t)];
  if (entry.key === 'Skills' && entry.direction === 'mine') parts.push(t('app.orvantance.screen.needMine'));
  if (entry.key === 'Skills' && entry.direction === 'theirs') parts.push(t('app.orvantance.screen.needTheirs'));
  if (entry.facet) parts.push(facetName(entry.facet, t));
  return dotted(parts);
}

// ---- the reveal ----

export type Side = 'low' | 'high';

/**
 * Which side of the reveal the member is: the first engine of the match with a direction whose
 * reveal entry has one too says it (`mine` with `low`, or `theirs` with `high`, is `low`).
 */
export function memberSide(match: Pick<OrvantanceMatch, 'engines' | 'reveal'>): Side | null {
  for (const engine of match.engines ?? []) {
    if (engine.direction !== 'mine' && engine.direction !== 'theirs') continue;
    const entry = (match.reveal ?? []).find((e) => e.engine === engine.key && (e.direction === 'low' || e.direction === 'high'));
    if (!entry) continue;
    return (engine.direction === 'mine') === (entry.direction === 'low') ? 'low' : 'high';
  }
  return null;
}

const argText = (args: RevealItem['args'], name: string): string | null => {
  const value = args[name];
  return value === undefined || value === '' ? null : String(value);
};

/** The term an item of kind `term` names. */
export function itemTermId(item: RevealItem): string | null {
  return item.kind === 'term' ? (argText(item.args, 'termId') ?? argText(item.args, 'id')) : null;
}

/** Every term the reveal names, each once. */
export function revealTermIds(reveal: readonly RevealEntry[] | null): string[] {
  const ids = (reveal ?? []).flatMap((entry) => entry.items.map(itemTermId)).filter((id): id is string => id !== null);
  return [...new Set(ids)];
}

const TERM_DIRECTIONS = ['Offer', 'Need', 'Both'];

/** One reveal item of an engine other than a birth-chart engine, as one line. */
export function revealItemText(item: RevealItem, side: Side | null, termNames: ReadonlyMap<string, string>, t: TextOf): string {
  const { args } = item;
  switch (item.kind) {
    case 'term': {
      const id = itemTermId(item);
      const name = (id !== null ? termNames.get(id) : undefined) ?? argText(args, 'name') ?? t('app.orvantance.reveal.term');
      const direction = side === null ? null : argText(args, side === 'low' ? 'lowDirection' : 'highDirection');
      return direction !== null && TERM_DIRECTIONS.includes(direction) ? `${inSentence(name)} · ${t(`app.orvantance.terms.${direction}`)}` : name;
    }
    case 'path':
      return throughText(args, t);
    case 'paths': {
      const count = Number(args.count ?? 0);
      return dotted([Number.isFinite(count) && count > 1 ? t('app.orvantance.reveal.pathsCount', { count }) : null, throughText(args, t)]);
    }
    default: {
      const named = argText(args, 'text') ?? argText(args, 'name') ?? argText(args, 'title');
      if (named !== null) return named;
      // An argument whose value is no text says nothing: "key: " is left out.
      const entries = Object.keys(args).flatMap((key) => {
        const value = argText(args, key);
        return value === null ? [] : [`${key}: ${value}`];
      });
      return entries.length > 0 ? dotted(entries) : item.kind;
    }
  }
}

function throughText(args: RevealItem['args'], t: TextOf): string {
  const names = argText(args, 'names') ?? argText(args, 'name');
  return names !== null ? t('app.orvantance.reveal.through', { names }) : t('app.orvantance.reveal.throughSomeone');
}

/** Whether a reveal entry's items are shown through the reading item view. */
export function readsAsChart(entry: Pick<RevealEntry, 'engine'>): boolean {
  return isBirthChartEngineKey(entry.engine);
}

// ---- addresses ----

function at(base: string, id: string): string | null {
  try {
    return base + apiPath`/${id}`;
  } catch {
    return null;
  }
}

/** The match screen of an id; null for an id that cannot stand in an address. */
export const matchHref = (id: string): string | null => at('/orvantance/open', id);

export const revealHref = (id: string): string | null => at('/orvantance/reveal', id);
