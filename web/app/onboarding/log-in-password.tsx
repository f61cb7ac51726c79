import { useState } from 'react';
import { Navigate, useNavigate } from 'react-router';
import { storedErrorText } from '../../api/request.ts';
import { useTranslation } from '../../i18n/index.ts';
import type { TwoFactorChannel } from '../../api/players.ts';
import { CHANNELS, ChannelButtons } from '../../forms/ChannelButtons.tsx';
import { useAuth } from '../../state/auth.tsx';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { useLogInDraft } from '../../state/logInDraft.tsx';
import { BackButton, FailureText, KeyboardScreen, ONE_TIME_CODE_ENTRY, OPButton, OPField, OPText, OfflineNotice } from '../../ui/index.ts';
import { failure as failureHaptic, pending, success, tap } from '../../organism/haptics.ts';
import {
  afterAttempt,
  afterChannelRequest,
  channelCaption,
  codeHint,
  codeLabel,
  failureLine,
  INITIAL_PASSWORD_STEP,
  type PasswordStep,
} from './passwordStep.ts';
import styles from '../../forms/Forms.module.css';

const LOG_IN = 'logIn';

export default function LogInPasswordScreen() {
  const { identifier } = useLogInDraft();
  if (!identifier) return <Navigate to="/onboarding/log-in" replace />;
  return <PasswordForm identifier={identifier} />;
}

function PasswordForm({ identifier }: { identifier: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { logIn, error, clearError } = useAuth();
  const [password, setPassword] = useState('');
  // One log-in call at a time, whether it carries the password and code or asks for a code.
  const actions = useKeyedActions();
  const busy = actions.isBusy(LOG_IN);
  const channelBusy = CHANNELS.find((channel) => actions.isBusy(channel)) ?? null;
  const [step, setStep] = useState<PasswordStep>(INITIAL_PASSWORD_STEP);

  const canSubmit = password !== '' && !busy && channelBusy === null && (!step.secondFactor || step.code.trim() !== '');

  const submit = async () => {
    if (password === '') return;
    const code = step.code.trim();
    if (step.secondFactor && code === '') return;
    const run = await actions.run(LOG_IN, () => {
      tap();
      clearError();
      setStep((s) => ({ ...s, failure: null }));
      return logIn({ identifier, password, ...(step.secondFactor ? { twoFactorCode: code } : {}) });
    });
    if (!run.ok) return;
    const result = run.value;
    setStep((s) => afterAttempt(s, result));
    if (result.requiresTwoFactor) pending();
    else if (result.ok) success();
    else failureHaptic();
  };

  const requestCode = async (channel: TwoFactorChannel) => {
    const run = await actions.run(channel, () => {
      tap();
      setStep((s) => ({ ...s, failure: null }));
      return logIn({ identifier, password, twoFactorChannel: channel });
    });
    if (run.ok) setStep((s) => afterChannelRequest(s, channel, run.value));
  };

  const line = failureLine(step.failure, error);
  const caption = step.secondFactor ? channelCaption(step.method, step.phoneChannels) : null;
  const hint = codeHint(step.method, step.sentTo);
  const onSubmit = (event: { preventDefault(): void }) => {
    event.preventDefault();
    void submit();
  };

  return (
    <KeyboardScreen
      footer={
        <>
          <OPButton label={t('logIn.cta')} onPress={() => void submit()} disabled={!canSubmit} loading={busy} />
          <OPButton label={t('logIn.forgot')} variant="ghost" disabled={busy} onPress={() => void navigate('/recovery')} />
        </>
      }
    >
      <div>
        <BackButton fallbackHref="/onboarding/log-in" />
        <OfflineNotice />
      </div>
      <div className={styles.stackTwo}>
        <OPText variant="title">{t('logIn.title')}</OPText>
        <OPText tone="secondary">{identifier}</OPText>
      </div>
      {step.secondFactor ? (
        <form onSubmit={onSubmit} className={styles.stackThree}>
          <OPText tone="secondary">{t(hint.key, hint.params)}</OPText>
          <OPField
            key="code"
            label={t(codeLabel(step.method))}
            placeholder={t('logIn.twoFactorPlaceholder')}
            value={step.code}
            onChangeText={(code) => setStep((s) => ({ ...s, code }))}
            {...ONE_TIME_CODE_ENTRY}
            enterKeyHint="go"
            autoFocus
          />
          {caption ? (
            <div className={styles.stackTwo}>
              <OPText variant="caption" tone="secondary">
                {t(caption)}
              </OPText>
              <ChannelButtons busy={channelBusy} disabled={channelBusy !== null || busy} onSend={(channel) => void requestCode(channel)} />
            </div>
          ) : null}
        </form>
      ) : (
        <form onSubmit={onSubmit}>
          <OPField
            key="password"
            label={t('logIn.passwordLabel')}
            value={password}
            onChangeText={(text) => {
              setPassword(text);
              if (error) clearError();
            }}
            secureTextEntry
            autoComplete="current-password"
            autoCapitalize="none"
            autoCorrect="off"
            spellCheck={false}
            enterKeyHint="go"
            autoFocus
          />
        </form>
      )}
      <FailureText text={line ? storedErrorText(line, t) : null} tone="danger" variant="body" />
    </KeyboardScreen>
  );
}
