import { useCallback, useEffect, useState } from 'react';
import { claimReady } from '../forms/formRules.ts';
import { useTranslation } from '../i18n/index.ts';
import { failure, success, tap } from '../organism/haptics.ts';
import { onAppActive } from '../platform/appState.ts';
import { readClaimToken } from '../platform/storage.ts';
import { useAuth } from '../state/auth.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { useMountedRef } from '../state/mountedRef.ts';
import { Card, FailureText, OPButton, OPText, Spacing } from '../ui/index.ts';
import { ClaimFields } from './ClaimFields.tsx';

/**
 * What the device holds to secure the account with: a claim token; one the locked keyring
 * keeps from being read (whether there is one is not known until it opens); or none.
 */
type Kept = 'token' | 'locked' | 'none';

/** How the last press ended where it changes the card: the claim took, or the backend no longer takes the token. */
type Outcome = 'secured' | 'tokenGone' | null;

export interface SecureWithClaimProps {
  /** The claim took but the log-in after it did not: the address just set, for the log-in to go on with. */
  onSecured?(email: string): void;
}

/**
 * Signed out with the claim token that a sign-in the backend refused left on the device: an
 * account without e-mail has no other way back. It is secured with an e-mail address and a
 * password (the claim needs no bearer token), and the member is logged in with them.
 */
export function SecureWithClaim({ onSecured }: SecureWithClaimProps) {
  const { t } = useTranslation();
  const { secureAndLogIn } = useAuth();
  const [kept, setKept] = useState<Kept>('none');
  const [outcome, setOutcome] = useState<Outcome>(null);
  const [open, setOpen] = useState(false);
  const [email, setEmail] = useState('');
  const [password, setPassword] = useState('');
  const actions = useKeyedActions();
  const saving = actions.isBusy('secure');
  const live = useMountedRef();

  const read = useCallback(async () => {
    const { claimToken, unreadable } = await readClaimToken();
    if (live.current) setKept(claimToken !== null ? 'token' : unreadable ? 'locked' : 'none');
  }, [live]);

  useEffect(() => {
    void read();
  }, [read]);

  // The client never asks the desktop to unlock its keyring: read again when the member comes
  // back to the window (having unlocked it elsewhere) and on "Try again".
  const locked = kept === 'locked';
  useEffect(() => (locked ? onAppActive(() => void read()) : undefined), [locked, read]);

  if (kept === 'none' && outcome === null) return null;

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
    if (result.after) setOutcome(result.after);
    if (result.after === 'secured') onSecured?.(email.trim());
    // A log-in after the claim keeps its failure in the store form: a text key or the server's words.
    const text = result.error.startsWith('errors.') ? t(result.error) : result.error;
    actions.fail('secure', { text, code: result.code ?? null });
  };
  const error = actions.failureAt('secure');
  const failureLine = <FailureText text={error?.text} code={error?.code} />;

  let body;
  if (outcome === 'secured') {
    // It took: offered again, the claim could only fail. The log-in above goes on with what was set.
    body = (
      <>
        <OPText tone="hero" role="status">
          {t('logIn.securedLogIn')}
        </OPText>
        {failureLine}
      </>
    );
  } else if (outcome === 'tokenGone') {
    body = failureLine;
  } else if (kept === 'locked') {
    body = (
      <FailureText
        text={t('logIn.secureLocked')}
        tone="secondary"
        retry={{ label: t('app.keyring.tryAgain'), as: 'link', onPress: () => void actions.run('read', read), busy: actions.isBusy('read') }}
      />
    );
  } else if (open) {
    body = (
      <>
        <ClaimFields email={email} onEmail={setEmail} password={password} onPassword={setPassword} onSubmit={() => void save()} />
        {failureLine}
        <OPButton label={t('logIn.secureButton')} loading={saving} disabled={!claimReady(email, password)} onPress={() => void save()} />
      </>
    );
  } else {
    body = <OPButton variant="secondary" label={t('logIn.secureOpen')} onPress={() => setOpen(true)} />;
  }

  return (
    <Card gap={Spacing.three} testId="secure-with-claim">
      <OPText variant="heading" role="heading" aria-level={2}>
        {t('app.identity.setupTitle')}
      </OPText>
      {kept === 'token' && outcome === null ? <OPText tone="secondary">{t('logIn.securePrompt')}</OPText> : null}
      {body}
    </Card>
  );
}
