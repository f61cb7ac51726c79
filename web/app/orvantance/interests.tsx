import { TermsScreen } from '../../terms/TermsScreen.tsx';

/** The interests a member lists with how much each matters, per scope. */
export default function InterestsScreen() {
  return <TermsScreen kind="Interest" />;
}
