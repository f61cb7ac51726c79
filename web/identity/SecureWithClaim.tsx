import { useEffect, useState } from 'react';
import { claimReady } from '../forms/formRules.ts';
import { useTranslation } from '../i18n/index.ts';
import { failure, success, tap } from '../organism/haptics.ts';
import { loadClaimToken } from '../platform/storage.ts';
import { useAuth } from '../state/auth.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { Card, FailureText, OPButton, OPText, Spacing } from '../ui/index.ts';
import { ClaimFields } from './ClaimFields.tsx';

/**
 * Signed out with the claim token that a sign-in the backend refused left on the device: an
 * account without e-mail has no other way back. It is secured with an e-mail address and a
 * password (the claim needs no bearer token), and the member is logged in with them.
 */
export function SecureWithClaim() {
  const { t } = useTranslation();
  const { secureAndLogIn } = useAuth();
  const [kept, setKept] = useState(false);
  const [open, setOpen] = useState(false);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const actions = useKeyedActions();
  const saving = actions.isBusy();

  useEffect(() => {
    let live = true;
    void loadClaimToken().then((token) => {
      if (live) setKept(token !== null);
    });
    return () => {
      live = false;
    };
  }, []);

  if (!kept) return null;

  const save = async () => {
    if (!claimReady(email, password) || saving) return;
    tap();
    const run = await actions.run('secure', () => secureAndLogIn(email, password));
    if (!run.ok) return;
    const result = run.value;
    if (result.ok) {
      success();
      return;
    }
    failure();
    // A log-in after the claim keeps its failure in the store form: a text key or the server's words.
    const text = result.error.startsWith('errors.') ? t(result.error) : result.error;
    actions.fail('secure', { text, code: result.code ?? null });
  };
  const error = actions.failureAt('secure');

  return (
    <Card gap={Spacing.three} testId="secure-with-claim">
      <OPText variant="heading" role="heading" aria-level={2}>
        {t('app.identity.setupTitle')}
      </OPText>
      <OPText tone="secondary">{t('logIn.securePrompt')}</OPText>
      {open ? (
        <>
          <ClaimFields email={email} onEmail={setEmail} password={password} onPassword={setPassword} onSubmit={() => void save()} />
          <FailureText text={error?.text} code={error?.code} />
          <OPButton label={t('logIn.secureButton')} loading={saving} disabled={!claimReady(email, password)} onPress={() => void save()} />
        </>
      ) : (
        <OPButton variant="secondary" label={t('logIn.secureOpen')} onPress={() => setOpen(true)} />
      )}
    </Card>
  );
}
