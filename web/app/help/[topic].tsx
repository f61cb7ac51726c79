import { GroundScreen } from '../../ui/index.ts';

// Stands in for the help pages until they are built.
export default function HelpTopicScreen() {
  return <GroundScreen />;
}
