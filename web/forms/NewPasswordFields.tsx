import { useRef, type Ref } from 'react';
import { useTranslation } from '../i18n/index.ts';
import { focusOnNext, OPField } from '../ui/index.ts';
import { passwordsDiffer } from './formRules.ts';
import styles from './Forms.module.css';

export interface NewPasswordFieldsProps {
  password: string;
  repeat: string;
  onPassword: (text: string) => void;
  onRepeat: (text: string) => void;
  /** The repeat field's go key. */
  onSubmit: () => void;
  placeholder?: string;
  autoFocus?: boolean;
  disabled?: boolean;
  /** The new password's field, for a field before it whose next key leads here. */
  passwordRef?: Ref<HTMLInputElement & HTMLTextAreaElement>;
}

/** A new password typed twice; the second says when the two differ. */
export function NewPasswordFields({
  password,
  repeat,
  onPassword,
  onRepeat,
  onSubmit,
  placeholder,
  autoFocus = false,
  disabled = false,
  passwordRef,
}: NewPasswordFieldsProps) {
  const { t } = useTranslation();
  const repeatField = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  return (
    <div className={styles.stackThree}>
      <OPField
        label={t('app.account.newPassword')}
        placeholder={placeholder}
        value={password}
        onChangeText={onPassword}
        secureTextEntry
        autoComplete="new-password"
        enterKeyHint="next"
        onKeyDown={focusOnNext(repeatField)}
        inputRef={passwordRef}
        autoFocus={autoFocus}
        readOnly={disabled}
        inline
      />
      <form
        onSubmit={(event) => {
          event.preventDefault();
          onSubmit();
        }}
      >
        <OPField
          label={t('app.account.repeatPassword')}
          value={repeat}
          onChangeText={onRepeat}
          inputRef={repeatField}
          secureTextEntry
          autoComplete="new-password"
          enterKeyHint="go"
          readOnly={disabled}
          error={passwordsDiffer(password, repeat) ? t('app.account.passwordsDiffer') : null}
        />
      </form>
    </div>
  );
}
