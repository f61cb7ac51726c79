import { RevealScreen } from '../../../orvantance/RevealScreen.tsx';

/** Why two members matched. */
export default function MatchRevealScreen() {
  return <RevealScreen />;
}
