import { GroundScreen } from '../../ui/index.ts';

// Stands in for the connections tab until its screen is built.
export default function ConnectionsTabScreen() {
  return <GroundScreen edges={['top', 'left', 'right']} />;
}
