import { useRef, useState } from 'react';
import { changePassword } from '../../api/account.ts';
import { errorText } from '../../api/errorText.ts';
import { ACCOUNT_PASSWORD_MIN, newPasswordReady } from '../../forms/formRules.ts';
import { NewPasswordFields } from '../../forms/NewPasswordFields.tsx';
import { useTranslation } from '../../i18n/index.ts';
import { failure, success, tap } from '../../organism/haptics.ts';
import { useAuth } from '../../state/auth.tsx';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { FailureText, focusOnNext, KeyboardScreen, OPButton, OPText, ScreenHeader, useGoBack } from '../../ui/index.ts';
import { CurrentPasswordField } from '../../forms/CurrentPasswordField.tsx';

export default function ChangePasswordScreen() {
  const { t } = useTranslation();
  const { token } = useAuth();
  const goBack = useGoBack('/account');
  const [current, setCurrent] = useState('');
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const actions = useKeyedActions({ errorText: (reason) => errorText(reason), onSucceeded: success, onFailed: failure });
  const busy = actions.isBusy();
  const [changed, setChanged] = useState(false);
  const newPasswordField = useRef<HTMLInputElement & HTMLTextAreaElement>(null);

  const ready = !!token && current !== '' && newPasswordReady(password, repeat, ACCOUNT_PASSWORD_MIN) && !busy;

  const save = async () => {
    if (!ready || !token) return;
    tap();
    const result = await actions.run('save', () => changePassword(token, current, password));
    if (!result.ok) return;
    setCurrent('');
    setPassword('');
    setRepeat('');
    setChanged(true);
  };

  return (
    <KeyboardScreen
      footer={
        changed ? (
          <OPButton label={t('app.identity.close')} onPress={goBack} />
        ) : (
          <OPButton label={t('app.account.savePassword')} loading={busy} disabled={!ready} onPress={() => void save()} />
        )
      }
    >
      <ScreenHeader title={t('app.account.changePasswordTitle')} fallbackHref="/account" />
      {changed ? (
        <OPText tone="hero" role="status">
          {t('app.account.passwordChanged')}
        </OPText>
      ) : (
        <>
          <CurrentPasswordField
            value={current}
            onChangeText={setCurrent}
            enterKeyHint="next"
            onKeyDown={focusOnNext(newPasswordField)}
            autoFocus
          />
          <NewPasswordFields
            password={password}
            repeat={repeat}
            onPassword={setPassword}
            onRepeat={setRepeat}
            onSubmit={() => void save()}
            placeholder={t('app.identity.passwordPlaceholder')}
            passwordRef={newPasswordField}
          />
          <FailureText text={actions.errorOf('save')} />
        </>
      )}
    </KeyboardScreen>
  );
}
