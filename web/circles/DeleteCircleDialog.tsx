import type { Circle } from '../api/circles.ts';
import { useTranslation } from '../i18n/index.ts';
import { FailureText, KeyboardSheet, OPButton, OPText } from '../ui/index.ts';

interface Props {
  circle: Circle;
  visible: boolean;
  deleting: boolean;
  error: string | null;
  onDelete(): void;
  onCancel(): void;
}

/** The last question before a circle goes, for everyone in it. */
export function DeleteCircleDialog({ circle, visible, deleting, error, onDelete, onCancel }: Props) {
  const { t } = useTranslation();
  return (
    <KeyboardSheet visible={visible} onRequestClose={deleting ? undefined : onCancel}>
      <OPText variant="heading" role="heading" aria-level={2}>
        {circle.name !== '' ? t('app.circles.edit.deleteTitle', { name: circle.name }) : t('app.circles.edit.delete')}
      </OPText>
      <OPText tone="secondary">
        {circle.memberCount === 1 ? t('app.circles.edit.deleteAlone') : t('app.circles.edit.deleteMany', { count: circle.memberCount })}
      </OPText>
      <FailureText text={error} />
      <OPButton label={t('app.circles.edit.deleteConfirm')} loading={deleting} disabled={deleting} onPress={onDelete} />
      <OPButton variant="ghost" label={t('app.circles.edit.cancel')} disabled={deleting} onPress={onCancel} />
    </KeyboardSheet>
  );
}
