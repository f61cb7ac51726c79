import { PlaceholderEngineScreen } from '../../orvantance/PlaceholderEngineScreen.tsx';

export default function ContactsScreen() {
  return <PlaceholderEngineScreen engineKey="Contacts" textKey="app.orvantance.contactsPlaceholder" />;
}
