import { TermsScreen } from '../../terms/TermsScreen.tsx';

/** The skills a member offers or needs, per scope. */
export default function SkillsScreen() {
  return <TermsScreen kind="Skill" />;
}
