import { useNavigate } from 'react-router';
import { useTranslation } from '../../i18n/index.ts';
import { routeHref } from '../../orvantance/engines.ts';
import { OrvantanceSettings } from '../../orvantance/OrvantanceSettings.tsx';
import { scopeParams } from '../../orvantance/scope.ts';
import { ScopeChips } from '../../orvantance/ScopeChips.tsx';
import { useIdentityOrAccount } from '../../orvantance/useScopeChoosers.ts';
import styles from '../../orvantance/Orvantance.module.css';
import { useIdentity } from '../../state/identity.tsx';
import { GearIcon, GroundScreen, HelpButton, IconButton, OfflineBanner, OPText } from '../../ui/index.ts';

/** The matching tab: open matches and the engines, for the selected identity or the account. */
export default function OrvantanceTabScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { offline } = useIdentity();
  const chooser = useIdentityOrAccount('identity');
  const { scope } = chooser;

  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={`${styles.screen} ${styles.tabScreen}`}>
        <OfflineBanner visible={offline} />
        <div className={styles.tabHeader}>
          <OPText variant="title" role="heading" aria-level={1}>
            {t('app.orvantance.title')}
          </OPText>
          <HelpButton topic="orvantance" />
          {scope ? (
            <IconButton
              icon={<GearIcon />}
              label={t('app.orvantance.settings')}
              onPress={() => void navigate(routeHref({ pathname: '/orvantance/settings', params: scopeParams(scope) }))}
            />
          ) : null}
        </div>
        {scope ? (
          <OrvantanceSettings
            scope={scope}
            view="main"
            header={<ScopeChips scope={scope} onLevel={chooser.setLevel} />}
          />
        ) : null}
      </div>
    </GroundScreen>
  );
}
