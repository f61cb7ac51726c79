// The help pages: 11 topics, each a list of blocks whose texts live in the string tables
// under `app.help.<topic>.`.

export const HELP_TOPICS = [
  'identity',
  'circles',
  'orvantance',
  'skills',
  'interests',
  'separation',
  'birthChart',
  'astrology',
  'fourPillars',
  'jyotish',
  'humanDesign',
] as const;

export type HelpTopic = (typeof HELP_TOPICS)[number];

/** A paragraph, or a pair of a technical line and its plain words; `heading` opens a section. */
export type HelpBlock =
  | { heading: string | null; body: string }
  | { heading: string | null; jargon: string; plain: string };

export function isHelpTopic(value: string | null | undefined): value is HelpTopic {
  return typeof value === 'string' && (HELP_TOPICS as readonly string[]).includes(value);
}

export function isHelpPair(block: HelpBlock): block is { heading: string | null; jargon: string; plain: string } {
  return 'jargon' in block;
}

const paragraphs = (...bodies: string[]): HelpBlock[] => bodies.map((body) => ({ heading: null, body }));
const opened = (heading: string, first: string, ...rest: string[]): HelpBlock[] => [{ heading, body: first }, ...paragraphs(...rest)];
const pair = (stem: string): HelpBlock => ({ heading: null, jargon: `${stem}Jargon`, plain: `${stem}Plain` });

/** The layout the four tradition topics share: three pairs, then where the tradition comes from. */
const TRADITION: HelpBlock[] = [pair('reads'), pair('daily'), pair('compare'), { heading: null, body: 'origin' }];

export const HELP_BLOCKS: Readonly<Record<HelpTopic, readonly HelpBlock[]>> = {
  identity: paragraphs('a', 'b', 'c', 'd'),
  circles: [...paragraphs('a', 'b'), ...opened('talkTitle', 'f', 'g'), ...opened('safeTitle', 'c', 'd', 'e'), ...opened('combinedTitle', 'h')],
  orvantance: [
    ...paragraphs('a', 'b'),
    ...opened('scopeTitle', 'scope', 'scopeCircle'),
    ...opened('triggerTitle', 'trigger', 'trigger2'),
    ...opened('notifyTitle', 'notify', 'defaults'),
  ],
  skills: paragraphs('a', 'b', 'c', 'd'),
  interests: paragraphs('a', 'b', 'c', 'd'),
  separation: paragraphs('a', 'b', 'c'),
  birthChart: [...paragraphs('what'), pair('layout'), ...paragraphs('reading'), pair('matching'), ...paragraphs('chemistry')],
  astrology: TRADITION,
  fourPillars: TRADITION,
  jyotish: TRADITION,
  humanDesign: TRADITION,
};

/** The text key of one segment of a topic. */
export function helpKey(topic: HelpTopic, segment: string): string {
  return `app.help.${topic}.${segment}`;
}
