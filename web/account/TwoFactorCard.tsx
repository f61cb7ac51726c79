import { useNavigate } from 'react-router';
import { useTranslation } from '../i18n/index.ts';
import { Card, OPButton, OPText } from '../ui/index.ts';
import { twoFactorLine, type AccountView } from './accountStatus.ts';

export function TwoFactorCard({ view, disabled }: { view: AccountView; disabled: boolean }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const line = twoFactorLine(view);
  return (
    <Card testId="two-factor-card">
      <OPText variant="eyebrow" tone="secondary">
        {t('app.account.twoFactor')}
      </OPText>
      <OPText>{t(line.key, { number: line.number })}</OPText>
      <OPButton
        variant="secondary"
        label={view.twoFactorEnabled ? t('app.account.twoFactorManage') : t('app.account.twoFactorTurnOn')}
        disabled={disabled}
        onPress={() => void navigate('/account/two-factor')}
      />
    </Card>
  );
}
