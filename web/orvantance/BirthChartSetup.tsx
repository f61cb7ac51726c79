import { useNavigate } from 'react-router';
import { useTranslation } from '../i18n/index.ts';
import { OPLink, OPText } from '../ui/index.ts';
import styles from './Reading.module.css';

/** What a birth-chart screen needs first: the birth time and place, given on the account page. */
export function BirthChartSetup() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  return (
    <div className={styles.state}>
      <OPText variant="body" tone="secondary">
        {t('app.orvantance.inputs.birthChart')}
      </OPText>
      <OPLink label={t('app.orvantance.birthChartLink')} onPress={() => void navigate('/account')} variant="body" />
    </div>
  );
}
