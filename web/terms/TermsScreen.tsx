import type { TermKind } from '../api/orvantanceRecords.ts';
import { EngineEntry } from '../orvantance/EngineEntry.tsx';
import { TaxonomyBrowser } from './TaxonomyBrowser.tsx';
import { TermEditor } from './TermEditor.tsx';

const ENGINES: Record<TermKind, { engineKey: string; helpTopic: string }> = {
  Skill: { engineKey: 'Skills', helpTopic: 'skills' },
  Interest: { engineKey: 'Interests', helpTopic: 'interests' },
};

/**
 * The skills or interests engine screen: the scope's list, and the whole vocabulary behind
 * the "everything" chip. The list is the body whether or not the engine is set up yet:
 * listing a term is how it is set up.
 */
export function TermsScreen({ kind }: { kind: TermKind }) {
  const { engineKey, helpTopic } = ENGINES[kind];
  return (
    <EngineEntry engineKey={engineKey} helpTopic={helpTopic} browse={(scope) => <TaxonomyBrowser scope={scope} kind={kind} />}>
      {({ scope }) => <TermEditor scope={scope} kind={kind} />}
    </EngineEntry>
  );
}
