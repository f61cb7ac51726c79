import { EngineEntry } from '../../orvantance/EngineEntry.tsx';
import { SeparationStatsView } from '../../orvantance/SeparationStatsView.tsx';

/** Degrees of separation: how many members the account's connections reach, in the route's scope. */
export default function SeparationScreen() {
  return (
    <EngineEntry engineKey="Separation" helpTopic="separation" hideScope>
      {(context) => <SeparationStatsView scope={context.scope} />}
    </EngineEntry>
  );
}
