import { useNavigate } from 'react-router';
import { useAuth } from '../state/auth.tsx';
import { WelcomeScreen } from './onboarding/welcome.tsx';

export default function LanguageScreen() {
  const navigate = useNavigate();
  const { status } = useAuth();
  // Signed in, the member goes back to the tabs; signed out (the sign-in ended while this screen
  // was open), the button goes on the way the welcome screen's does, since the tabs would refuse them.
  const back = status === 'signedIn' ? () => void navigate('/', { replace: true }) : undefined;
  return <WelcomeScreen onContinue={back} />;
}
