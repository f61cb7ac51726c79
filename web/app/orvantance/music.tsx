import { PlaceholderEngineScreen } from '../../orvantance/PlaceholderEngineScreen.tsx';

export default function MusicScreen() {
  return <PlaceholderEngineScreen engineKey="Music" textKey="app.orvantance.musicPlaceholder" />;
}
