import { GroundScreen } from '../../ui/index.ts';

// Stands in for the orvantance tab until its screen is built.
export default function OrvantanceTabScreen() {
  return <GroundScreen edges={['top', 'left', 'right']} />;
}
