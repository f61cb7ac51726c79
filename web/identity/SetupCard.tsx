import { useState } from 'react';
import { claimReady } from '../forms/formRules.ts';
import { useTranslation } from '../i18n/index.ts';
import { failure, success, tap } from '../organism/haptics.ts';
import { useIdentity } from '../state/identity.tsx';
import styles from './Identity.module.css';
import { Card, FailureText, OfflineBanner, OfflineNotice, OPButton, OPText, Spacing } from '../ui/index.ts';
import { ClaimFields } from './ClaimFields.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';

/** Secures a nickname-only account with an e-mail address and a password (the claim). */
export function SetupCard({ blocked }: { blocked: boolean }) {
  const { t } = useTranslation();
  const { setCredentials, offline } = useIdentity();
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const actions = useKeyedActions();
  const saving = actions.isBusy();

  const save = async () => {
    if (!claimReady(email, password) || saving) return;
    tap();
    const claimed = await actions.run('claim', () => setCredentials(email, password));
    if (!claimed.ok) return;
    const result = claimed.value;
    if (result.ok) {
      success();
      setEmail('');
      setPassword('');
    } else {
      failure();
      actions.fail('claim', { text: result.error || t('errors.generic'), code: result.code ?? null });
    }
  };
  const error = actions.failureAt('claim');

  return (
    <Card gap={Spacing.three} testId="setup-card">
      <OfflineNotice />
      <OfflineBanner visible={offline} />
      <OPText variant="heading" role="heading" aria-level={2}>
        {blocked ? t('app.identity.setupFirstTitle') : t('app.identity.setupTitle')}
      </OPText>
      <OPText tone="secondary">{blocked ? t('app.identity.logOutBlockedBody') : t('app.identity.setupBody')}</OPText>
      <ClaimFields email={email} onEmail={setEmail} password={password} onPassword={setPassword} onSubmit={() => void save()} />
      <FailureText text={error?.text} code={error?.code} tone="hero" variant="body" />
      <OPButton label={t('app.identity.save')} loading={saving} disabled={!claimReady(email, password)} onPress={() => void save()} />
    </Card>
  );
}
