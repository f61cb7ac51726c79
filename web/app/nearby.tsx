import { GroundScreen } from '../ui/index.ts';

// Stands in for the nearby screen until it is built.
export default function NearbyScreen() {
  return <GroundScreen />;
}
