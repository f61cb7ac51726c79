import { useTranslation } from '../../i18n/index.ts';
import { FailureText, OPText } from '../../ui/index.ts';
import { ChannelButtons } from '../../forms/ChannelButtons.tsx';
import type { PhoneCode } from './usePhoneCode.ts';
import styles from '../../forms/Forms.module.css';

export interface PhoneCodeRowProps {
  phone: PhoneCode;
  /** The caption before a code went out in this visit. */
  beforeKey: string;
  /** The account's phone number: where a code went when the answer did not say. */
  phoneNumber: string | null;
  disabled: boolean;
}

export function PhoneCodeRow({ phone, beforeKey, phoneNumber, disabled }: PhoneCodeRowProps) {
  const { t } = useTranslation();
  const sentTo = phone.sentTo ?? phoneNumber;
  const sentLine = sentTo ? t('app.account.twoFactorSent', { number: sentTo }) : t('app.account.twoFactorSentToPhone');
  return (
    <div className={styles.stackTwo}>
      <OPText variant="caption" tone="secondary">
        {phone.sent ? sentLine : t(beforeKey)}
      </OPText>
      <FailureText text={phone.error} />
      <ChannelButtons busy={phone.busy} disabled={disabled || phone.busy !== null} onSend={(channel) => phone.request(channel)} />
    </div>
  );
}
