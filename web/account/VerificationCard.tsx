import { useNavigate } from 'react-router';
import { useTranslation } from '../i18n/index.ts';
import { Card, OPLink, OPText } from '../ui/index.ts';
import { verificationLineKey, type AccountView } from './accountStatus.ts';

export function VerificationCard({ view, disabled }: { view: AccountView; disabled: boolean }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <Card>
      <OPText variant="eyebrow" tone="secondary">
        {t('app.account.verify')}
      </OPText>
      <OPText>{t(verificationLineKey(view))}</OPText>
      {view.identityVerified ? null : (
        <OPLink label={t('app.account.verifyLink')} disabled={disabled} onPress={() => void navigate('/account/verify')} />
      )}
    </Card>
  );
}
