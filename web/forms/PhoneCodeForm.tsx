import { useTranslation } from '../i18n/index.ts';
import { OPButton, OPField, ONE_TIME_CODE_ENTRY } from '../ui/index.ts';
import { codeReady, PHONE_CODE_MAX, PHONE_CODE_MIN } from './formRules.ts';
import styles from './Forms.module.css';

export interface PhoneCodeFormProps {
  code: string;
  onChangeCode(code: string): void;
  /** Called by the button and the go key alike, once the code is long enough. */
  onVerify(): void;
  /** The check runs. */
  verifying: boolean;
  /** Nothing may be pressed or typed (offline, or another request runs). */
  disabled: boolean;
  autoFocus?: boolean;
}

/** "Code from the text message" with its "Verify" button beside it. */
export function PhoneCodeForm({ code, onChangeCode, onVerify, verifying, disabled, autoFocus = false }: PhoneCodeFormProps) {
  const { t } = useTranslation();
  const ready = !disabled && codeReady(code, PHONE_CODE_MIN);
  return (
    <form
      className={styles.fieldWithButton}
      onSubmit={(event) => {
        event.preventDefault();
        if (ready) onVerify();
      }}
    >
      <div className={styles.grow}>
        <OPField
          label={t('app.account.phoneCodeLabel')}
          value={code}
          onChangeText={onChangeCode}
          maxLength={PHONE_CODE_MAX}
          {...ONE_TIME_CODE_ENTRY}
          enterKeyHint="go"
          readOnly={disabled}
          autoFocus={autoFocus}
          inline
        />
      </div>
      <OPButton compact label={t('app.account.phoneVerify')} loading={verifying} disabled={!ready} onPress={onVerify} />
    </form>
  );
}
