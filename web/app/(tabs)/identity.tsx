import { GroundScreen } from '../../ui/index.ts';

// Stands in for the identity tab until its screen is built.
export default function IdentityTabScreen() {
  return <GroundScreen edges={['top', 'left', 'right']} />;
}
