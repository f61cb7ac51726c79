import type { TwoFactorChannel } from '../api/players.ts';
import { useTranslation } from '../i18n/index.ts';
import { OPButton } from '../ui/index.ts';
import styles from './Forms.module.css';

export const CHANNELS: readonly TwoFactorChannel[] = ['sms', 'whatsapp'];

export interface ChannelButtonsProps {
  /** The channel whose request runs (its button shows the spinner), or null. */
  busy: TwoFactorChannel | null;
  disabled: boolean;
  onSend: (channel: TwoFactorChannel) => void;
  /** The two buttons share the row's width. */
  fill?: boolean;
}

/** "… by SMS" and "… on WhatsApp": the two ways a code goes to the phone. */
export function ChannelButtons({ busy, disabled, onSend, fill = false }: ChannelButtonsProps) {
  const { t } = useTranslation();
  return (
    <div className={styles.line}>
      {CHANNELS.map((channel) => (
        <OPButton
          key={channel}
          compact
          variant="secondary"
          label={t(channel === 'sms' ? 'app.account.phoneBySms' : 'app.account.phoneOnWhatsApp')}
          loading={busy === channel}
          disabled={disabled}
          onPress={() => onSend(channel)}
          style={fill ? { flex: 1 } : undefined}
        />
      ))}
    </div>
  );
}
