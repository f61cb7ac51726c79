import { useRef, useState } from 'react';
import { disableTwoFactor } from '../../api/account.ts';
import { errorText } from '../../api/errorText.ts';
import { readAccount, secondFactors, type SecondFactors } from '../../account/accountStatus.ts';
import { codeReady, PHONE_CODE_MAX, PHONE_CODE_MIN } from '../../forms/formRules.ts';
import { PhoneCodeRow } from '../../account/security/PhoneCodeRow.tsx';
import { PhoneTwoFactorEnrolment } from '../../account/security/PhoneTwoFactorEnrolment.tsx';
import { removalOf, type Factor } from '../../account/security/removalRules.ts';
import { TwoFactorEnrolment } from '../../account/security/TwoFactorEnrolment.tsx';
import { usePhoneCode } from '../../account/security/usePhoneCode.ts';
import { useTranslation } from '../../i18n/index.ts';
import { failure, success, tap } from '../../organism/haptics.ts';
import { useAuth } from '../../state/auth.tsx';
import { useIdentity } from '../../state/identity.tsx';
import { isBackendRefusal } from '../../state/signInRules.ts';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { BackButton, Card, FailureText, GroundScreen, KeyboardScreen, OPButton, OPText, ScreenHeader, Spacing } from '../../ui/index.ts';
import { OneTimeCodeForm } from '../../account/OneTimeCodeForm.tsx';
import { CurrentPasswordField } from '../../forms/CurrentPasswordField.tsx';

type Mode = { kind: 'overview' } | { kind: 'add'; factor: Factor } | { kind: 'remove'; factor: Factor };

const NO_FACTORS: SecondFactors = { on: false, authenticatorOn: false, phoneFactorOn: false, phoneChannel: null, phoneUsable: false };

export default function TwoFactorScreen() {
  const { t } = useTranslation();
  const { token } = useAuth();
  if (!token) {
    return (
      <GroundScreen>
        <ScreenHeader title={t('app.account.twoFactor')} fallbackHref="/account" />
      </GroundScreen>
    );
  }
  return <SecondFactorsScreen token={token} />;
}

function SecondFactorsScreen({ token }: { token: string }) {
  const { t } = useTranslation();
  const { accountStatus, refreshStatus } = useIdentity();
  const view = accountStatus ? readAccount(accountStatus) : null;
  const factors = view ? secondFactors(view) : NO_FACTORS;
  const [mode, setMode] = useState<Mode>({ kind: 'overview' });
  const [password, setPassword] = useState('');
  const [code, setCode] = useState('');
  const actions = useKeyedActions({
    errorText: (reason) => errorText(reason),
    onSucceeded: success,
    onFailed: (error) => {
      failure();
      // Refused: the factors may stand otherwise than the screen shows them.
      if (isBackendRefusal(error)) void refreshStatus();
    },
  });
  const busy = actions.isBusy();
  const [finishing, setFinishing] = useState(false);
  const [enrolling, setEnrolling] = useState(false);
  const phone = usePhoneCode(token);
  const scrollRef = useRef<HTMLDivElement | null>(null);
  const codeField = useRef<HTMLInputElement & HTMLTextAreaElement>(null);
  const overview = () => setMode({ kind: 'overview' });

  const startRemoval = (factor: Factor) => {
    setPassword('');
    setCode('');
    actions.clearError('remove');
    phone.reset();
    setMode({ kind: 'remove', factor });
    if (removalOf(factor, factors).phoneRow) phone.request(null, factors.phoneChannel ?? 'sms');
  };

  const finishAdding = async () => {
    setFinishing(true);
    await refreshStatus();
    setFinishing(false);
    overview();
  };

  if (mode.kind === 'add') {
    const shared = {
      token,
      onFinished: () => void finishAdding(),
      onSkip: overview,
      finishLabel: t('app.finishSetup.done'),
      skipLabel: t('app.identity.cancel'),
      busy: finishing,
      onRunningChange: setEnrolling,
    };
    return (
      <KeyboardScreen scrollRef={scrollRef}>
        {/* A factor may be on by now (its codes on screen, or its answer on the way): the overview reads the status afresh. */}
        <BackButton fallbackHref="/account" onPress={() => void finishAdding()} disabled={enrolling || finishing} />
        <OPText variant="title" role="heading" aria-level={1}>
          {t(mode.factor === 'app' ? 'app.account.twoFactorApp' : 'app.account.twoFactorPhone')}
        </OPText>
        {mode.factor === 'app' ? <TwoFactorEnrolment {...shared} scrollRef={scrollRef} /> : <PhoneTwoFactorEnrolment {...shared} phoneNumber={view?.phoneNumber ?? null} />}
      </KeyboardScreen>
    );
  }

  if (mode.kind === 'remove') {
    const removal = removalOf(mode.factor, factors);
    const ready = password !== '' && codeReady(code, PHONE_CODE_MIN) && !busy;
    const confirm = async () => {
      if (!ready) return;
      tap();
      const result = await actions.run('remove', () => disableTwoFactor(token, { password, code: code.trim(), method: removal.method }), {
        followUp: () => refreshStatus(),
      });
      if (!result.ok) return;
      setPassword('');
      setCode('');
      overview();
    };
    return (
      <KeyboardScreen
        footer={
          <>
            <OPButton label={t('app.account.twoFactorTurnOff')} loading={busy} disabled={!ready} onPress={() => void confirm()} />
            <OPButton variant="ghost" label={t('app.identity.cancel')} disabled={busy} onPress={overview} />
          </>
        }
      >
        {/* The removal's answer belongs to this mode: leaving before it is in would show it under another. */}
        <BackButton fallbackHref="/account" onPress={overview} disabled={busy} />
        <OPText variant="title" role="heading" aria-level={1}>
          {t(removal.titleKey)}
        </OPText>
        <OPText tone="secondary">{t(removal.bodyKey)}</OPText>
        <form
          onSubmit={(event) => {
            event.preventDefault();
            codeField.current?.focus();
          }}
        >
          <CurrentPasswordField
            value={password}
            onChangeText={setPassword}
            enterKeyHint="next"
            autoFocus
          />
        </form>
        {removal.phoneRow ? <PhoneCodeRow phone={phone} beforeKey="app.account.phoneResend" phoneNumber={view?.phoneNumber ?? null} disabled={busy} /> : null}
        <OneTimeCodeForm
          label={t(removal.codeLabelKey)}
          value={code}
          onChangeText={setCode}
          onSubmit={() => void confirm()}
          inputRef={codeField}
          maxLength={PHONE_CODE_MAX}
        />
        <FailureText text={actions.errorOf('remove')} />
      </KeyboardScreen>
    );
  }

  const state = (on: boolean) => (
    <OPText variant="caption" tone={on ? 'hero' : 'secondary'}>
      {on ? t('app.account.twoFactorFactorOn') : t('app.account.twoFactorFactorOff')}
    </OPText>
  );
  return (
    <KeyboardScreen>
      <BackButton fallbackHref="/account" />
      <OPText variant="title" role="heading" aria-level={1}>
        {t('app.account.twoFactor')}
      </OPText>
      <Card gap={Spacing.two} testId="factor-app">
        <OPText variant="heading">{t('app.account.twoFactorApp')}</OPText>
        {state(factors.authenticatorOn)}
        <OPText variant="caption" tone="secondary">
          {t('app.finishSetup.twoFactorUseAppBody')}
        </OPText>
        {factors.authenticatorOn ? (
          <OPButton variant="secondary" label={t('app.account.twoFactorTurnOff')} onPress={() => startRemoval('app')} />
        ) : (
          <OPButton label={t('app.account.twoFactorTurnOn')} onPress={() => setMode({ kind: 'add', factor: 'app' })} />
        )}
      </Card>
      <Card gap={Spacing.two} testId="factor-phone">
        <OPText variant="heading">{t('app.account.twoFactorPhone')}</OPText>
        {state(factors.phoneFactorOn)}
        <OPText variant="caption" tone="secondary">
          {factors.phoneUsable
            ? t('app.finishSetup.twoFactorUsePhoneBody', { number: view?.phoneNumber ?? '' })
            : t('app.finishSetup.twoFactorPhoneNeeds')}
        </OPText>
        {factors.phoneFactorOn ? (
          <OPButton variant="secondary" label={t('app.account.twoFactorTurnOff')} onPress={() => startRemoval('phone')} />
        ) : (
          <OPButton
            variant="secondary"
            label={t('app.account.twoFactorTurnOn')}
            disabled={!factors.phoneUsable}
            onPress={() => setMode({ kind: 'add', factor: 'phone' })}
          />
        )}
      </Card>
    </KeyboardScreen>
  );
}
