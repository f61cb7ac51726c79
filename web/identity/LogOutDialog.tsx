import { useState } from 'react';
import { useTranslation } from '../i18n/index.ts';
import { useIdentity } from '../state/identity.tsx';
import { KeyboardSheet, OPButton, OPText } from '../ui/index.ts';

/** "Log out of this device?": signs out here and clears what this device keeps of the member. */
export function LogOutDialog({ visible, onCancel }: { visible: boolean; onCancel: () => void }) {
  const { t } = useTranslation();
  const { logOut } = useIdentity();
  const [leaving, setLeaving] = useState(false);

  const confirm = async () => {
    if (leaving) return;
    setLeaving(true);
    try {
      // The page reloads when it is done; only a failure comes back here.
      await logOut({ clearDevice: true });
    } catch {
      setLeaving(false);
    }
  };

  return (
    <KeyboardSheet visible={visible} onRequestClose={leaving ? undefined : onCancel}>
      <OPText variant="heading" role="heading" aria-level={2}>
        {t('app.identity.logOutTitle')}
      </OPText>
      <OPText tone="secondary">{t('app.identity.logOutBody')}</OPText>
      <OPButton label={t('app.identity.logOut')} loading={leaving} disabled={leaving} onPress={() => void confirm()} />
      <OPButton variant="ghost" label={t('app.identity.cancel')} disabled={leaving} onPress={onCancel} />
    </KeyboardSheet>
  );
}
