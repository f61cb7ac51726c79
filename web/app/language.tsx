import { useNavigate } from 'react-router';
import { WelcomeScreen } from './onboarding/welcome.tsx';

export default function LanguageScreen() {
  const navigate = useNavigate();
  return <WelcomeScreen onContinue={() => void navigate('/', { replace: true })} />;
}
