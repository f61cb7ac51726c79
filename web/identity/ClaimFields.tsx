import { useRef } from 'react';
import { useTranslation } from '../i18n/index.ts';
import { EMAIL_ENTRY, focusOnNext, OPField } from '../ui/index.ts';

export interface ClaimFieldsProps {
  email: string;
  onEmail(text: string): void;
  password: string;
  onPassword(text: string): void;
  /** The password field's go key. */
  onSubmit(): void;
}

/** The e-mail address and the new password that secure a nickname-only account. */
export function ClaimFields({ email, onEmail, password, onPassword, onSubmit }: ClaimFieldsProps) {
  const { t } = useTranslation();
  const passwordField = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  return (
    <>
      <OPField
        label={t('app.identity.emailLabel')}
        placeholder={t('app.identity.emailPlaceholder')}
        value={email}
        onChangeText={onEmail}
        {...EMAIL_ENTRY}
        enterKeyHint="next"
        onKeyDown={focusOnNext(passwordField)}
        inline
      />
      <form
        onSubmit={(event) => {
          event.preventDefault();
          onSubmit();
        }}
      >
        <OPField
          label={t('app.identity.passwordLabel')}
          placeholder={t('app.identity.passwordPlaceholder')}
          value={password}
          onChangeText={onPassword}
          inputRef={passwordField}
          secureTextEntry
          autoComplete="new-password"
          enterKeyHint="go"
          inline
        />
      </form>
    </>
  );
}
