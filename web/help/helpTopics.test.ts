import { describe, expect, it } from 'vitest';
import en from '../i18n/locales/en.json';
import { HELP_BLOCKS, HELP_TOPICS, helpKey, isHelpPair, isHelpTopic } from './helpTopics.ts';

function lookup(key: string): unknown {
  return key.split('.').reduce<unknown>((node, part) => (node as Record<string, unknown> | undefined)?.[part], en);
}

function keysOf(node: unknown, prefix: string): string[] {
  if (typeof node !== 'object' || node === null) return [prefix];
  return Object.entries(node).flatMap(([key, value]) => keysOf(value, `${prefix}.${key}`));
}

describe('help topics', () => {
  it.each([
    ['identity', true],
    ['humanDesign', true],
    ['HumanDesign', false],
    ['', false],
    [null, false],
    [undefined, false],
    ['constructor', false],
  ])('%s is a help topic: %s', (value, expected) => {
    expect(isHelpTopic(value)).toBe(expected);
  });

  it('has an English text for every key the blocks name, and no text that no block uses', () => {
    const used = new Set(['app.help.label']);
    for (const topic of HELP_TOPICS) {
      used.add(helpKey(topic, 'title'));
      for (const block of HELP_BLOCKS[topic]) {
        const segments = [block.heading, ...(isHelpPair(block) ? [block.jargon, block.plain] : [block.body])];
        for (const segment of segments) if (segment !== null) used.add(helpKey(topic, segment));
      }
    }
    const written = keysOf(lookup('app.help'), 'app.help');
    expect(written).toHaveLength(84);
    expect([...used].sort()).toEqual([...written].sort());
    for (const key of written) expect(String(lookup(key)).trim()).not.toBe('');
  });

  it('gives jyotish three pairs and then its origin paragraph', () => {
    expect(HELP_BLOCKS.jyotish.map((block) => (isHelpPair(block) ? 'pair' : block.body))).toEqual(['pair', 'pair', 'pair', 'origin']);
  });
});
