import { FACETS, ORVANTANCE_NOTIFY_LEVELS, ORVANTANCE_THRESHOLDS, type OrvantanceMatch, type Threshold } from '../api/orvantanceRecords.ts';
import { inSentence, type TranslationParams } from '../i18n/index.ts';
import { isKnownEngineKey } from './engines.ts';

/** The text function of the localisation. */
export type TextOf = (key: string, params?: TranslationParams) => string;

const has = (list: readonly string[], value: string): boolean => list.includes(value);

export function engineName(key: string, t: TextOf): string {
  return isKnownEngineKey(key) ? t(`app.orvantance.engines.${key}`) : key;
}

export function facetName(facet: string, t: TextOf): string {
  return has(FACETS, facet) ? t(`app.orvantance.facets.${facet}`) : facet;
}

/** A trigger level's text; a level the client does not know shows as sent. */
export function thresholdLabel(level: string, t: TextOf): string {
  return has(ORVANTANCE_THRESHOLDS, level) ? t(`app.orvantance.thresholds.${level}`) : level;
}

export function notifyLabel(level: string, t: TextOf): string {
  return has(ORVANTANCE_NOTIFY_LEVELS, level) ? t(`app.orvantance.notify.${level}`) : level;
}

/** The trigger level a strength reaches. */
export function strengthLevel(strength: number): Threshold {
  if (strength >= 95) return 'Perfect';
  if (strength >= 75) return 'High';
  if (strength >= 50) return 'Medium';
  return 'Low';
}

export function strengthWord(strength: number, t: TextOf): string {
  return thresholdLabel(strengthLevel(strength), t);
}

/** Where a match was found, in words. */
export function contextLine(match: Pick<OrvantanceMatch, 'contextKind' | 'contextName'>, t: TextOf): string {
  const name = match.contextName ?? '';
  const nearby = t('app.orvantance.context.nearby');
  switch (match.contextKind) {
    case 'NearbyInCircle':
      return name === '' ? nearby : `${inSentence(name)} · ${nearby}`;
    case 'Nearby':
      return nearby;
    case 'GameSession':
      return name === '' ? t('app.orvantance.context.game') : inSentence(name);
    case 'Contacts':
      return t('app.orvantance.context.contacts');
    case 'Connection':
      return t('app.orvantance.context.connection');
    default:
      // A circle's or another context's own name, which comes first in the match's lines.
      return name === '' ? '' : inSentence(name);
  }
}

const INPUT_KINDS = ['skills', 'interests', 'birthChart', 'phone', 'email', 'contacts', 'music'];

function inputKind(input: string, engineKey: string): string | null {
  if (input === 'terms') return engineKey === 'Interests' ? 'interests' : 'skills';
  return has(INPUT_KINDS, input) ? input : null;
}

/** What an engine still needs, as the first input the client has a text for. */
export function missingInputText(inputs: readonly string[], engineKey: string, t: TextOf): string {
  for (const input of inputs) {
    const kind = inputKind(input, engineKey);
    if (kind !== null) return t(`app.orvantance.inputs.${kind}`);
  }
  return t('app.orvantance.setUpFirst');
}
