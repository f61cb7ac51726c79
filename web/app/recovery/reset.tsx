import { useRef, useState } from 'react';
import { Navigate, useNavigate, useSearchParams } from 'react-router';
import { resetPassword } from '../../api/recovery.ts';
import { newPasswordReady, RECOVERY_PASSWORD_MIN } from '../../forms/formRules.ts';
import { NewPasswordFields } from '../../forms/NewPasswordFields.tsx';
import { errorText } from '../../api/errorText.ts';
import { useTranslation } from '../../i18n/index.ts';
import { failure, success, tap } from '../../organism/haptics.ts';
import { loginTarget } from '../../recovery/loginTarget.ts';
import { useAuth } from '../../state/auth.tsx';
import styles from '../../forms/Forms.module.css';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { Card, EMAIL_ENTRY, FailureText, focusOnNext, KeyboardScreen, OPButton, OPField, OPText, ScreenHeader, Spacing } from '../../ui/index.ts';

export default function ResetPasswordScreen() {
  const [params] = useSearchParams();
  const code = params.get('code');
  if (!code) return <Navigate to="/recovery" replace />;
  return <ResetForm code={code} />;
}

function ResetForm({ code }: { code: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { status } = useAuth();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const [done, setDone] = useState(false);
  const passwordField = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const call = useKeyedActions({ errorText: (reason) => errorText(reason), errors: 'last', onSucceeded: success, onFailed: failure });
  const ready = email.includes('@') && newPasswordReady(password, repeat, RECOVERY_PASSWORD_MIN) && !call.isBusy();

  const save = async () => {
    if (!ready) return;
    tap();
    if ((await call.run('reset', () => resetPassword(email, code, password))).ok) {
      setPassword('');
      setRepeat('');
      setDone(true);
    }
  };

  return (
    <KeyboardScreen>
      <ScreenHeader title={t('app.recovery.resetTitle')} fallbackHref="/recovery" />
      {done ? (
        <Card gap={Spacing.three}>
          <OPText role="status">{t('app.recovery.done')}</OPText>
          <OPButton variant="secondary" label={t('app.recovery.toLogin')} onPress={() => void navigate(loginTarget(status), { replace: true })} />
        </Card>
      ) : (
        <div className={styles.stackThree}>
          <OPText tone="secondary">{t('app.recovery.resetHint')}</OPText>
          <OPField
            label={t('app.recovery.resetEmailLabel')}
            value={email}
            onChangeText={setEmail}
            {...EMAIL_ENTRY}
            enterKeyHint="next"
            onKeyDown={focusOnNext(passwordField)}
            autoFocus
            inline
          />
          <NewPasswordFields
            password={password}
            repeat={repeat}
            onPassword={setPassword}
            onRepeat={setRepeat}
            onSubmit={() => void save()}
            passwordRef={passwordField}
          />
          <OPButton label={t('app.account.savePassword')} loading={call.isBusy('reset')} disabled={!ready} onPress={() => void save()} />
          <FailureText text={call.error} />
        </div>
      )}
    </KeyboardScreen>
  );
}
