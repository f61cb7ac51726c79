import { useEffect, useRef, useState } from 'react';
import { requestEmailChange } from '../../api/account.ts';
import { errorText } from '../../api/errorText.ts';
import { readAccount, secondFactors } from '../../account/accountStatus.ts';
import { AUTHENTICATOR_CODE_MAX, AUTHENTICATOR_CODE_MIN, codeReady } from '../../forms/formRules.ts';
import { PhoneCodeRow } from '../../account/security/PhoneCodeRow.tsx';
import { usePhoneCode } from '../../account/security/usePhoneCode.ts';
import { useTranslation } from '../../i18n/index.ts';
import { failure, success, tap } from '../../organism/haptics.ts';
import { useAuth } from '../../state/auth.tsx';
import { useIdentity } from '../../state/identity.tsx';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { EMAIL_ENTRY, FailureText, focusOnNext, KeyboardScreen, OPButton, OPField, OPText, ScreenHeader, useGoBack } from '../../ui/index.ts';
import { OneTimeCodeForm } from '../../account/OneTimeCodeForm.tsx';
import { CurrentPasswordField } from '../../forms/CurrentPasswordField.tsx';

export default function ChangeEmailScreen() {
  const { t } = useTranslation();
  const { token } = useAuth();
  const { accountStatus, refreshStatus } = useIdentity();
  const goBack = useGoBack('/account');
  const [newEmail, setNewEmail] = useState('');
  const [password, setPassword] = useState('');
  const [code, setCode] = useState('');
  const actions = useKeyedActions({ errorText: (reason) => errorText(reason), onSucceeded: success, onFailed: failure });
  const busy = actions.isBusy();
  const [sentTo, setSentTo] = useState<string | null>(null);
  const phone = usePhoneCode(token);
  const codeField = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const passwordField = useRef<HTMLInputElement & HTMLTextAreaElement>(null);

  // This screen reads the two factor fields alone, not an older status's single method.
  const view = accountStatus ? readAccount(accountStatus) : null;
  const factors = view ? secondFactors(view, { legacy: false }) : null;
  const on = factors?.on ?? false;
  const phoneOn = factors?.phoneFactorOn ?? false;
  const authenticatorOn = factors?.authenticatorOn ?? false;
  const phoneChannel = factors?.phoneChannel ?? 'sms';

  // With codes to the phone as the only factor, the code is asked for at once.
  const asked = useRef(false);
  const { request } = phone;
  useEffect(() => {
    if (asked.current || !phoneOn || authenticatorOn) return;
    asked.current = true;
    request(null, phoneChannel);
  }, [phoneOn, authenticatorOn, phoneChannel, request]);

  const ready = !!token && newEmail.includes('@') && password !== '' && (!on || codeReady(code, AUTHENTICATOR_CODE_MIN)) && !busy;

  const save = async () => {
    if (!ready || !token) return;
    tap();
    const trimmed = newEmail.trim();
    const result = await actions.run('save', () =>
      requestEmailChange(token, { newEmail: trimmed, password, ...(on ? { twoFactorCode: code.trim() } : {}) }),
    );
    if (!result.ok) return;
    setSentTo(result.value.pendingEmail ?? trimmed);
    setPassword('');
    setCode('');
    void refreshStatus();
  };

  const phoneCodeSent = phone.sent;
  const codeLabel = !phoneOn || (authenticatorOn && !phoneCodeSent) ? 'app.account.twoFactorCode' : 'app.account.twoFactorPhoneCode';

  return (
    <KeyboardScreen
      footer={
        sentTo !== null ? (
          <OPButton label={t('app.identity.close')} onPress={goBack} />
        ) : (
          <OPButton label={t('app.account.sendConfirmation')} loading={busy} disabled={!ready} onPress={() => void save()} />
        )
      }
    >
      <ScreenHeader title={t('app.account.changeEmailTitle')} fallbackHref="/account" />
      <OPText tone="secondary">{t('app.account.changeEmailBody')}</OPText>
      {sentTo !== null ? (
        <OPText tone="hero" role="status">
          {t('app.account.emailChangeSent', { email: sentTo })}
        </OPText>
      ) : (
        <>
          <OPField
            label={t('app.account.newEmail')}
            placeholder={t('app.account.newEmailPlaceholder')}
            value={newEmail}
            onChangeText={setNewEmail}
            {...EMAIL_ENTRY}
            enterKeyHint="next"
            onKeyDown={focusOnNext(passwordField)}
            autoFocus
            inline
          />
          <form
            onSubmit={(event) => {
              event.preventDefault();
              if (on) codeField.current?.focus();
              else void save();
            }}
          >
            <CurrentPasswordField
              value={password}
              onChangeText={setPassword}
              inputRef={passwordField}
              enterKeyHint={on ? 'next' : 'go'}
            />
          </form>
          {on ? (
            <>
              {phoneOn ? (
                <PhoneCodeRow
                  phone={phone}
                  beforeKey={authenticatorOn ? 'logIn.twoFactorOrPhone' : 'app.account.phoneResend'}
                  phoneNumber={view?.phoneNumber ?? null}
                  disabled={busy}
                />
              ) : null}
              <OneTimeCodeForm
                label={t(codeLabel)}
                value={code}
                onChangeText={setCode}
                onSubmit={() => void save()}
                inputRef={codeField}
                maxLength={AUTHENTICATOR_CODE_MAX}
              />
            </>
          ) : null}
          <FailureText text={actions.errorOf('save')} />
        </>
      )}
    </KeyboardScreen>
  );
}
