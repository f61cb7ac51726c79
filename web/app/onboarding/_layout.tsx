import { Outlet } from 'react-router';
import { LogInDraftProvider } from '../../state/logInDraft.tsx';

// The draft lives with the stack: leaving onboarding (signed in, or a reload) forgets the address.
export default function OnboardingLayout() {
  return (
    <LogInDraftProvider>
      <Outlet />
    </LogInDraftProvider>
  );
}
