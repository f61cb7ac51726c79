import { useNavigate } from 'react-router';
import { useTranslation } from '../../i18n/index.ts';
import { routeHref } from '../../orvantance/engines.ts';
import { OrvantanceSettings } from '../../orvantance/OrvantanceSettings.tsx';
import { circleLevelFor, isScopeKind, scopeKey, scopeParams } from '../../orvantance/scope.ts';
import { CircleScopeChips } from '../../orvantance/ScopeChips.tsx';
import { useRouteParams } from '../../orvantance/useRouteParams.ts';
import { useCircleScope } from '../../orvantance/useScopeChoosers.ts';
import styles from '../../orvantance/Orvantance.module.css';
import { GearIcon, GroundScreen, IconButton, ScreenHeader } from '../../ui/index.ts';

/** Matching in one circle: for the membership, the identity used there, or the account. */
export default function CircleOrvantanceScreen() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const params = useRouteParams();
  const membershipId = params.membershipId || null;
  const identityId = params.identityId || null;
  const name = params.name ?? '';
  const chooser = useCircleScope(membershipId, identityId, circleLevelFor(isScopeKind(params.scopeKind) ? params.scopeKind : 'CircleMembership'));
  const { scope } = chooser;
  const circle = membershipId ? { membershipId, identityId, name: name || null } : null;

  const openSettings = () => {
    if (!scope) return;
    const query = { ...scopeParams(scope), membershipId: membershipId ?? '', identityId: identityId ?? '', name };
    void navigate(routeHref({ pathname: '/orvantance/settings', params: query }));
  };

  return (
    <GroundScreen edges={['top', 'left', 'right']}>
      <div className={styles.screen}>
        <ScreenHeader
          title={t('app.orvantance.circleRow')}
          caption={name || undefined}
          fallbackHref="/orvantance"
          action={scope ? <IconButton icon={<GearIcon />} label={t('app.orvantance.circleSettings')} onPress={openSettings} /> : undefined}
        />
        {scope ? (
          <OrvantanceSettings
            key={scopeKey(scope)}
            scope={scope}
            view="main"
            circle={circle}
            header={<CircleScopeChips scope={scope} identityId={identityId} onLevel={chooser.setLevel} />}
          />
        ) : null}
      </div>
    </GroundScreen>
  );
}
