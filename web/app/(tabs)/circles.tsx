import { GroundScreen } from '../../ui/index.ts';

// Stands in for the circles tab until its screen is built.
export default function CirclesTabScreen() {
  return <GroundScreen edges={['top', 'left', 'right']} />;
}
