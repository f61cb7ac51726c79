import { useTranslation } from '../i18n/index.ts';
import { OPField, type OPFieldProps } from '../ui/index.ts';

export type CurrentPasswordFieldProps = Pick<OPFieldProps, 'value' | 'onChangeText' | 'enterKeyHint' | 'autoFocus' | 'inputRef' | 'onKeyDown'>;

/** The member's current password, asked for before a change to how they sign in. */
export function CurrentPasswordField(props: CurrentPasswordFieldProps) {
  const { t } = useTranslation();
  return <OPField label={t('app.account.currentPassword')} {...props} secureTextEntry autoComplete="current-password" inline />;
}
