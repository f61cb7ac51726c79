import { useState } from 'react';
import { useNavigate } from 'react-router';
import { useTranslation } from '../../i18n/index.ts';
import { SecureWithClaim } from '../../identity/SecureWithClaim.tsx';
import { isUsableIdentifier, useAuth } from '../../state/auth.tsx';
import { useLogInDraft } from '../../state/logInDraft.tsx';
import { BackButton, EMAIL_ENTRY, KeyboardScreen, OfflineNotice, OPButton, OPField, OPText } from '../../ui/index.ts';
import styles from '../../forms/Forms.module.css';

export default function LogInEmailScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const draft = useLogInDraft();
  // Sent here because the backend no longer takes this device's sign-in: it says so.
  const { signInLost } = useAuth();
  const [text, setText] = useState(draft.identifier);
  const [error, setError] = useState<string | null>(null);

  const proceed = () => {
    const identifier = text.trim();
    if (identifier === '') return;
    if (!isUsableIdentifier(identifier)) {
      setError(t('logIn.identifierNotEmail'));
      return;
    }
    setError(null);
    draft.setIdentifier(identifier);
    void navigate('/onboarding/log-in-password');
  };

  return (
    <KeyboardScreen
      footer={
        <>
          <OPButton label={t('common.continue')} onPress={proceed} disabled={text.trim() === ''} />
          <OPButton label={t('logIn.forgot')} variant="ghost" onPress={() => void navigate('/recovery')} />
        </>
      }
    >
      <div>
        <BackButton fallbackHref="/onboarding/welcome" />
        <OfflineNotice />
      </div>
      <div className={styles.stackTwo}>
        <OPText variant="title">{t('logIn.title')}</OPText>
        {signInLost ? (
          <OPText tone="accent" role="status">
            {t('logIn.signInEnded')}
          </OPText>
        ) : null}
        <OPText tone="secondary">{t('logIn.subtitle')}</OPText>
      </div>
      <form
        onSubmit={(event) => {
          event.preventDefault();
          proceed();
        }}
      >
        <OPField
          label={t('logIn.emailLabel')}
          value={text}
          onChangeText={(next) => {
            setText(next);
            setError(null);
          }}
          error={error}
          {...EMAIL_ENTRY}
          enterKeyHint="next"
          autoFocus
        />
      </form>
      <SecureWithClaim
        onSecured={(email) => {
          setText(email);
          setError(null);
          draft.setIdentifier(email);
        }}
      />
    </KeyboardScreen>
  );
}
