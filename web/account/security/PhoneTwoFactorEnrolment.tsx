import { useState } from 'react';
import { enablePhoneTwoFactor, startPhoneTwoFactor } from '../../api/account.ts';
import { errorText } from '../../api/errorText.ts';
import type { TwoFactorChannel } from '../../api/players.ts';
import { useTranslation } from '../../i18n/index.ts';
import { failure, success } from '../../organism/haptics.ts';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { Card, FailureText, OPButton, OPText, Spacing } from '../../ui/index.ts';
import { OneTimeCodeForm } from '../OneTimeCodeForm.tsx';
import { ChannelButtons } from '../../forms/ChannelButtons.tsx';
import { codeReady, PHONE_CODE_MAX, PHONE_CODE_MIN } from '../../forms/formRules.ts';
import { FactorOn } from './RecoveryCodes.tsx';
import { useRunningReport, type EnrolmentProps } from './TwoFactorEnrolment.tsx';

type Step =
  | { kind: 'channel' }
  | { kind: 'code'; channel: TwoFactorChannel; sentTo: string | null }
  | { kind: 'finished'; codes: string[] | null };

type Busy = TwoFactorChannel | 'verify' | null;

export interface PhoneTwoFactorEnrolmentProps extends EnrolmentProps {
  /** The verified number the codes go to: named when an answer does not say where a code went. */
  phoneNumber: string | null;
}

/** Turns on codes to the verified phone as a second factor. */
export function PhoneTwoFactorEnrolment({
  token,
  onFinished,
  onSkip,
  finishLabel,
  skipLabel,
  busy = false,
  onRunningChange,
  phoneNumber,
}: PhoneTwoFactorEnrolmentProps) {
  const { t } = useTranslation();
  const [step, setStep] = useState<Step>({ kind: 'channel' });
  const [code, setCode] = useState('');
  const actions = useKeyedActions({ errorText: (error) => errorText(error), errors: 'last', scope: [token], onSucceeded: success, onFailed: failure });
  const running = actions.busyKey;
  useRunningReport(running !== null, onRunningChange);
  const inactive = running !== null || busy;

  const attempt = async <T,>(tag: Exclude<Busy, null>, call: () => Promise<T>, then: (value: T) => void) => {
    const result = await actions.run(tag, call);
    if (result.ok) then(result.value);
  };

  const send = (channel: TwoFactorChannel) =>
    void attempt(channel, () => startPhoneTwoFactor(token, channel), (answer) => {
      setCode('');
      setStep({ kind: 'code', channel: answer.channel, sentTo: answer.sentTo });
    });

  const verify = () => {
    if (step.kind !== 'code' || !codeReady(code, PHONE_CODE_MIN)) return;
    void attempt('verify', () => enablePhoneTwoFactor(token, step.channel, code), ({ recoveryCodes }) =>
      setStep({ kind: 'finished', codes: recoveryCodes }),
    );
  };

  const channelBusy = running === 'sms' || running === 'whatsapp' ? running : null;
  const skip = <OPButton variant="ghost" label={skipLabel} disabled={inactive} onPress={onSkip} />;

  return (
    <Card gap={Spacing.three}>
      <OPText variant="heading">{t('app.finishSetup.twoFactorUsePhone')}</OPText>
      {step.kind === 'channel' ? (
        <>
          <OPText tone="secondary">{t('app.account.phoneSend')}</OPText>
          <ChannelButtons busy={channelBusy} disabled={inactive} onSend={send} />
          <FailureText text={actions.error} />
          {skip}
        </>
      ) : null}
      {step.kind === 'code' ? (
        <>
          <OPText tone="secondary">
            {step.sentTo || phoneNumber ? t('app.finishSetup.twoFactorPhoneSent', { number: step.sentTo || phoneNumber || '' }) : t('app.account.twoFactorSentToPhone')}
          </OPText>
          <OneTimeCodeForm
            label={t('app.account.twoFactorPhoneCode')}
            value={code}
            onChangeText={setCode}
            onSubmit={() => {
              if (!inactive) verify();
            }}
            maxLength={PHONE_CODE_MAX}
            autoFocus
          />
          <OPButton
            label={t('app.finishSetup.twoFactorVerify')}
            loading={running === 'verify'}
            disabled={inactive || !codeReady(code, PHONE_CODE_MIN)}
            onPress={verify}
          />
          <FailureText text={actions.error} />
          <OPText variant="caption" tone="secondary">
            {t('app.account.phoneResend')}
          </OPText>
          <ChannelButtons busy={channelBusy} disabled={inactive} onSend={send} />
          {skip}
        </>
      ) : null}
      {step.kind === 'finished' ? <FactorOn codes={step.codes} finishLabel={finishLabel} onFinished={onFinished} busy={busy} /> : null}
    </Card>
  );
}
