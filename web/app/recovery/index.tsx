import { useState } from 'react';
import { useNavigate } from 'react-router';
import { checkRecoveryCode, resetPassword, startRecovery } from '../../api/recovery.ts';
import type { TwoFactorChannel } from '../../api/players.ts';
import { ChannelButtons } from '../../forms/ChannelButtons.tsx';
import { codeReady, newPasswordReady, PHONE_CODE_MIN, RECOVERY_PASSWORD_MIN } from '../../forms/formRules.ts';
import { NewPasswordFields } from '../../forms/NewPasswordFields.tsx';
import { PhoneCodeForm } from '../../forms/PhoneCodeForm.tsx';
import { errorText } from '../../api/errorText.ts';
import { useTranslation } from '../../i18n/index.ts';
import { failure, success } from '../../organism/haptics.ts';
import { classifyIdentifier } from '../../recovery/identifier.ts';
import { loginTarget } from '../../recovery/loginTarget.ts';
import { useAuth } from '../../state/auth.tsx';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { Card, FailureText, KeyboardScreen, OPButton, OPField, OPText, ScreenHeader, Spacing } from '../../ui/index.ts';

type Step =
  | { kind: 'ask' }
  | { kind: 'emailSent' }
  | { kind: 'code'; phoneNumber: string; channel: TwoFactorChannel }
  | { kind: 'reset'; email: string; resetToken: string }
  | { kind: 'done' };

const column = { display: 'flex', flexDirection: 'column', gap: Spacing.three } as const;

export default function RecoveryScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { status } = useAuth();
  const [identifier, setIdentifier] = useState('');
  const [step, setStep] = useState<Step>({ kind: 'ask' });
  const [code, setCode] = useState('');
  const [password, setPassword] = useState('');
  const [repeat, setRepeat] = useState('');
  const call = useKeyedActions({ errorText: (reason) => errorText(reason), errors: 'last', onSucceeded: success, onFailed: failure });
  const kind = classifyIdentifier(identifier);
  const idle = !call.isBusy();

  const sendMail = async () => {
    if (kind !== 'email' || !idle) return;
    if ((await call.run('email', () => startRecovery(identifier, 'email'))).ok) setStep({ kind: 'emailSent' });
  };
  const sendCode = async (channel: TwoFactorChannel, to: string) => {
    if ((await call.run(channel, () => startRecovery(to, channel))).ok) {
      setCode('');
      setStep({ kind: 'code', phoneNumber: to.trim(), channel });
    }
  };
  const check = async () => {
    if (step.kind !== 'code' || !codeReady(code, PHONE_CODE_MIN) || !idle) return;
    const checked = await call.run('check', () => checkRecoveryCode(step.phoneNumber, code));
    if (checked.ok) setStep({ kind: 'reset', ...checked.value });
  };
  const save = async () => {
    if (step.kind !== 'reset' || !newPasswordReady(password, repeat, RECOVERY_PASSWORD_MIN) || !idle) return;
    if ((await call.run('reset', () => resetPassword(step.email, step.resetToken, password))).ok) {
      setPassword('');
      setRepeat('');
      setStep({ kind: 'done' });
    }
  };
  const toLogin = () => void navigate(loginTarget(status), { replace: true });
  const channelBusy = call.busyKey === 'sms' || call.busyKey === 'whatsapp' ? call.busyKey : null;

  return (
    <KeyboardScreen>
      <ScreenHeader title={t('app.recovery.title')} fallbackHref="/onboarding/log-in" />
      {step.kind === 'ask' ? (
        <div style={column}>
          <OPText tone="secondary">{t('app.recovery.subtitle')}</OPText>
          <form
            onSubmit={(event) => {
              event.preventDefault();
              void sendMail();
            }}
          >
            <OPField
              label={t('app.recovery.identifierLabel')}
              placeholder={t('app.recovery.identifierPlaceholder')}
              value={identifier}
              onChangeText={setIdentifier}
              inputMode="email"
              autoComplete="username"
              autoCapitalize="none"
              autoCorrect="off"
              spellCheck={false}
              enterKeyHint="go"
              autoFocus
              inline
            />
          </form>
          {kind === 'phone' ? (
            <>
              <OPText variant="caption" tone="secondary">
                {t('app.account.phoneSend')}
              </OPText>
              <ChannelButtons busy={channelBusy} disabled={!idle} onSend={(channel) => void sendCode(channel, identifier)} />
            </>
          ) : (
            <OPButton
              label={t('app.recovery.sendEmail')}
              loading={call.isBusy('email')}
              disabled={kind !== 'email' || !idle}
              onPress={() => void sendMail()}
            />
          )}
          <FailureText text={call.error} />
        </div>
      ) : null}
      {step.kind === 'emailSent' || step.kind === 'done' ? (
        <Card gap={Spacing.three}>
          <OPText role="status">{step.kind === 'done' ? t('app.recovery.done') : t('app.recovery.emailSent')}</OPText>
          <OPButton variant="secondary" label={t('app.recovery.toLogin')} onPress={toLogin} />
        </Card>
      ) : null}
      {step.kind === 'code' ? (
        <div style={column}>
          <OPText tone="secondary">{t('app.recovery.codeSent', { number: step.phoneNumber })}</OPText>
          <PhoneCodeForm
            code={code}
            onChangeCode={setCode}
            onVerify={() => void check()}
            verifying={call.isBusy('check')}
            disabled={!idle}
            autoFocus
          />
          <FailureText text={call.error} />
          <OPText variant="caption" tone="secondary">
            {t('app.account.phoneResend')}
          </OPText>
          <ChannelButtons busy={channelBusy} disabled={!idle} onSend={(channel) => void sendCode(channel, step.phoneNumber)} />
        </div>
      ) : null}
      {step.kind === 'reset' ? (
        <Card gap={Spacing.three}>
          <OPText tone="hero">{t('app.recovery.yourEmail', { email: step.email })}</OPText>
          <NewPasswordFields password={password} repeat={repeat} onPassword={setPassword} onRepeat={setRepeat} onSubmit={() => void save()} autoFocus />
          <OPButton
            label={t('app.account.savePassword')}
            loading={call.isBusy('reset')}
            disabled={!idle || !newPasswordReady(password, repeat, RECOVERY_PASSWORD_MIN)}
            onPress={() => void save()}
          />
          <FailureText text={call.error} />
        </Card>
      ) : null}
    </KeyboardScreen>
  );
}
