import { ExternalEngineScreen } from '../../orvantance/ExternalEngineScreen.tsx';
import { useRouteParams } from '../../orvantance/useRouteParams.ts';

export default function ExternalEngineRoute() {
  const key = useRouteParams().key ?? '';
  return <ExternalEngineScreen key={key} engineKey={key} />;
}
