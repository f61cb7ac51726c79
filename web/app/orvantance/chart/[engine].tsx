import { Navigate, useParams } from 'react-router';
import { ChartScreen } from '../../../orvantance/ChartScreen.tsx';
import { isBirthChartEngineKey } from '../../../orvantance/engines.ts';

/** The chart screen of a birth-chart engine; any other engine has no chart and goes back to the tab. */
export default function ChartRoute() {
  const { engine } = useParams();
  if (engine === undefined || !isBirthChartEngineKey(engine)) return <Navigate to="/orvantance" replace />;
  // Keyed, so moving to another engine's chart starts that engine's screen afresh.
  return <ChartScreen key={engine} engineKey={engine} />;
}
