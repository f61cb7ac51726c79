import { INHERIT, type EngineSetting, type ScopeSettings } from '../api/orvantanceRecords.ts';
import type { EngineChange, SettingsChange } from '../api/orvantance.ts';
import { dotted } from '../i18n/index.ts';
import { facetName, missingInputText, notifyLabel, type TextOf } from './words.ts';

// What the settings controls show and what each of them sends. Every save carries exactly one
// change; the save key names the control, so its busy mark and its error stay at that control.

export const SaveKeys = {
  threshold: 'threshold',
  notify: 'notify',
  facets: 'facets',
  showPath: 'showPath',
  strangers: 'strangers',
} as const;

export const engineSaveKey = (key: string): string => `engine:${key}`;

export const BIRTH_CHART_GROUP = 'birthChart';

export function isBirthChartGroup(engine: Pick<EngineSetting, 'group'>): boolean {
  return engine.group === BIRTH_CHART_GROUP;
}

/** The facets that count as on: the backend's list, else the first facet alone. */
export function facetsOnOf(engine: Pick<EngineSetting, 'facets' | 'facetsOn'>): string[] {
  if (engine.facetsOn !== null) return engine.facetsOn;
  const first = engine.facets[0];
  return first === undefined ? [] : [first];
}

/** The engine's on or off as the scope's own: its own choice, or what it inherits now. */
export function effectiveState(engine: Pick<EngineSetting, 'state' | 'on'>): 'on' | 'off' {
  if (engine.state === 'on' || engine.state === 'off') return engine.state;
  return engine.on ? 'on' : 'off';
}

export function thresholdChange(level: string): SettingsChange {
  return { threshold: level };
}

export function notifyChange(level: string): SettingsChange {
  return { notifyLevel: level };
}

export function strangersChange(allowed: boolean): SettingsChange {
  return { nearbyStrangers: allowed };
}

export function engineStateChange(engine: Pick<EngineSetting, 'key'>, state: string): SettingsChange {
  return { engines: [{ key: engine.key, state }] };
}

export type EngineFields = Omit<EngineChange, 'key' | 'state'>;

/**
 * A change of anything but the on or off. It carries the effective state, so an engine that
 * inherits its on or off keeps it as its own from then on.
 */
export function engineFieldsChange(engine: Pick<EngineSetting, 'key' | 'state' | 'on'>, fields: EngineFields): SettingsChange {
  return { engines: [{ key: engine.key, state: effectiveState(engine), ...fields }] };
}

/**
 * The facets text after a facet is pressed: an added facet takes its place in the engine's
 * own order (a facet on that the engine no longer offers drops out); a removed one leaves the
 * others in the order they were on.
 */
export function toggledFacets(engine: Pick<EngineSetting, 'facets' | 'facetsOn'>, facet: string): string {
  const on = facetsOnOf(engine);
  const next = on.includes(facet) ? on.filter((f) => f !== facet) : engine.facets.filter((f) => f === facet || on.includes(f));
  return next.join(',');
}

/** The facets text a press sends: the inherit option drops the scope's own choice. */
export function facetsText(engine: Pick<EngineSetting, 'facets' | 'facetsOn'>, pressed: string): string {
  return pressed === INHERIT ? INHERIT : toggledFacets(engine, pressed);
}

export function facetsChange(engine: Pick<EngineSetting, 'key' | 'state' | 'on' | 'facets' | 'facetsOn'>, pressed: string): SettingsChange {
  return engineFieldsChange(engine, { facets: facetsText(engine, pressed) });
}

/** The choice a level row shows selected: the own value, else the inherit option, else the effective value. */
export function selectedLevel(own: string | null, effective: string, hasInherit: boolean): string {
  if (own !== null) return own;
  return hasInherit ? INHERIT : effective;
}

/** The state an engine row shows: without an inherit option the effective on or off. */
export function shownEngineState(engine: Pick<EngineSetting, 'state' | 'on'>, hasInherit: boolean): 'inherit' | 'on' | 'off' {
  if (engine.state === 'on' || engine.state === 'off') return engine.state;
  return hasInherit ? 'inherit' : effectiveState(engine);
}

export function shownEngineNotify(engine: Pick<EngineSetting, 'notifyOwn' | 'notifyLevel'>, hasInherit: boolean): string {
  return selectedLevel(engine.notifyOwn, engine.notifyLevel, hasInherit);
}

export type StatusTone = 'hero' | 'secondary';

export interface StatusText {
  text: string;
  tone: StatusTone;
}

/** The status beside an engine's name in a settings row. */
export function engineRowStatus(engine: Pick<EngineSetting, 'on' | 'notifyLevel'>, t: TextOf): StatusText {
  if (!engine.on) return { text: t('app.orvantance.stateOff'), tone: 'secondary' };
  // A level the answer did not give as text reads as none: "On" alone, not "On · ".
  return { text: dotted([t('app.orvantance.stateOn'), notifyLabel(engine.notifyLevel, t)]), tone: 'hero' };
}

/**
 * The status of an engine's navigation row, or null for an engine that needs nothing.
 * `inheritLabel` is the text of the scope's inherit option (none for the account).
 */
export function navigationStatus(
  engine: EngineSetting,
  settings: Pick<ScopeSettings, 'skillCount' | 'interestCount'>,
  inheritLabel: string | null,
  t: TextOf,
): StatusText | null {
  if (!engine.isImplemented) return { text: t('app.orvantance.comingSoon'), tone: 'secondary' };
  if (engine.inputs.length === 0) return null;
  if (!engine.isSetUp) return { text: missingInputText(engine.inputs, engine.key, t), tone: 'hero' };
  if ((engine.key === 'Skills' || engine.key === 'Interests') && engine.on) {
    const count = engine.key === 'Skills' ? settings.skillCount : settings.interestCount;
    return { text: t('app.orvantance.countEdit', { count }), tone: 'hero' };
  }
  const inherits = inheritLabel !== null && engine.state !== 'on' && engine.state !== 'off';
  let text = inherits ? inheritLabel : t(engine.on ? 'app.orvantance.stateOn' : 'app.orvantance.stateOff');
  if (engine.facets.length > 0 && engine.on) text = `${text} · ${facetsLine(engine, ', ', t)}`;
  return { text, tone: engine.on ? 'hero' : 'secondary' };
}

/** The facets on as one text, or "Nothing". */
export function facetsLine(engine: Pick<EngineSetting, 'facets' | 'facetsOn'>, separator: string, t: TextOf): string {
  const on = facetsOnOf(engine);
  return on.length === 0 ? t('app.orvantance.facetsNone') : on.map((f) => facetName(f, t)).join(separator);
}

export type NavigationRow = { kind: 'engine'; engine: EngineSetting } | { kind: 'birthChart'; count: number };

/**
 * The engine rows of the overview: every engine outside the birth-chart group in the backend's
 * order, with one row for the birth-chart engines right before `Contacts` or right after
 * `Interests`, whichever comes first, and last when neither is listed.
 */
export function navigationRows(engines: readonly EngineSetting[]): NavigationRow[] {
  const rows: NavigationRow[] = engines.filter((e) => !isBirthChartGroup(e)).map((engine) => ({ kind: 'engine', engine }));
  const count = engines.length - rows.length;
  if (count === 0) return rows;
  const anchor = rows.findIndex((row) => row.kind === 'engine' && (row.engine.key === 'Contacts' || row.engine.key === 'Interests'));
  const chartRow: NavigationRow = { kind: 'birthChart', count };
  if (anchor === -1) return [...rows, chartRow];
  const at = (rows[anchor] as { engine: EngineSetting }).engine.key === 'Contacts' ? anchor : anchor + 1;
  return [...rows.slice(0, at), chartRow, ...rows.slice(at)];
}

/** What an engine screen shows below its chips once the settings are there. */
export type EntryBody = 'notListed' | 'notImplemented' | 'body' | 'setup';

export function entryBody(engine: EngineSetting | undefined): EntryBody {
  if (engine === undefined) return 'notListed';
  if (!engine.isImplemented) return 'notImplemented';
  return engine.isSetUp ? 'body' : 'setup';
}
