import { MatchScreen } from '../../../orvantance/MatchScreen.tsx';

/** One match with the member's answer. */
export default function OpenMatchScreen() {
  return <MatchScreen />;
}
