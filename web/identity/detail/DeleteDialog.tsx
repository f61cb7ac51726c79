import { useTranslation } from '../../i18n/index.ts';
import { FailureText, KeyboardSheet, OPButton, OPText } from '../../ui/index.ts';

interface Props {
  visible: boolean;
  name: string;
  running: string | null;
  error: string | null;
  onDelete(): void;
  onCancel(): void;
}

/** "Delete {{name}}?": the last question before an identity goes for good. */
export function DeleteDialog({ visible, name, running, error, onDelete, onCancel }: Props) {
  const { t } = useTranslation();
  const busy = running !== null;
  return (
    <KeyboardSheet visible={visible} onRequestClose={busy ? undefined : onCancel}>
      <OPText variant="heading" role="heading" aria-level={2}>
        {t('app.identity.deleteTitle', { name })}
      </OPText>
      <OPText tone="secondary">{t('app.identity.deleteBody')}</OPText>
      <FailureText text={error} />
      <OPButton label={t('app.identity.delete')} loading={running === 'delete'} disabled={busy} onPress={onDelete} />
      <OPButton variant="ghost" label={t('app.identity.cancel')} disabled={busy} onPress={onCancel} />
    </KeyboardSheet>
  );
}
