import { useEffect, useRef, useState, type RefObject } from 'react';
import { recoveryCodesOf } from '../../api/account.ts';
import { enableTwoFactor, setUpTwoFactor } from '../../api/players.ts';
import { failureOf, type Failure } from '../../api/errorText.ts';
import { QrBox } from '../../ui/QrBox.tsx';
import { useTranslation } from '../../i18n/index.ts';
import { failure, success, tap } from '../../organism/haptics.ts';
import { useAnswerGuard } from '../../state/answerGuard.ts';
import { useKeyedActions } from '../../state/keyedActions.ts';
import { Card, copyToClipboard, FailureText, OPButton, openExternal, OPLink, OPText, Spacing } from '../../ui/index.ts';
import { OneTimeCodeForm } from '../OneTimeCodeForm.tsx';
import { AUTHENTICATOR_CODE_MAX, AUTHENTICATOR_CODE_MIN, codeReady, keyForClipboard } from '../../forms/formRules.ts';
import { FactorOn, SPACED_OUT } from './RecoveryCodes.tsx';
import { AUTHENTICATOR_STORE_PAGES } from './storePages.ts';
import styles from '../../forms/Forms.module.css';

export interface EnrolmentProps {
  token: string;
  onFinished: () => void;
  onSkip: () => void;
  finishLabel: string;
  skipLabel: string;
  busy?: boolean;
  /** Told when a call of the enrolment starts and ends: leaving meanwhile would lose its answer (the recovery codes). */
  onRunningChange?: (running: boolean) => void;
}

export interface TwoFactorEnrolmentProps extends EnrolmentProps {
  /** The surrounding scroll view, which the "authenticator app" link scrolls. */
  scrollRef?: RefObject<HTMLDivElement | null>;
}

interface SetupRecord {
  sharedKey: string;
  authenticatorUri: string;
}

type Step = { kind: 'loading' } | { kind: 'scanning'; setup: SetupRecord } | { kind: 'finished'; codes: string[] | null };

const QR_SIZE = 200;
const SUGGESTIONS_OFFSET = 16;

/** A failure of the set-up: the server's words or the card's own, with the code beneath. */
function enrolmentFailure(error: unknown, ownText: string): Failure {
  return failureOf(error, { unsaid: () => ownText, fallback: ownText });
}

/** Reports `running` to `onRunningChange` as it changes, and its end when the enrolment goes. */
export function useRunningReport(running: boolean, onRunningChange: ((running: boolean) => void) | undefined): void {
  const report = useRef(onRunningChange);
  report.current = onRunningChange;
  useEffect(() => {
    report.current?.(running);
  }, [running]);
  useEffect(() => () => report.current?.(false), []);
}

/** Turns on the authenticator app: a key to type or a QR code to scan, then one code to prove it. */
export function TwoFactorEnrolment({ token, onFinished, onSkip, finishLabel, skipLabel, busy = false, scrollRef, onRunningChange }: TwoFactorEnrolmentProps) {
  const { t } = useTranslation();
  const [step, setStep] = useState<Step>({ kind: 'loading' });
  const [setupFailure, setSetupFailure] = useState<Failure | null>(null);
  const [code, setCode] = useState('');
  const actions = useKeyedActions({ scope: [token], onSucceeded: success, onFailed: failure });
  const verifying = actions.isBusy('verify');
  const verifyFailure = actions.failureAt('verify');
  const [keyCopied, setKeyCopied] = useState(false);
  const suggestions = useRef<HTMLDivElement | null>(null);
  const guard = useAnswerGuard(token);
  useRunningReport(verifying, onRunningChange);

  useEffect(() => {
    const ticket = guard.take();
    const timer = setTimeout(() => {
      void (async () => {
        try {
          const setup = await setUpTwoFactor(token);
          if (ticket.live) setStep({ kind: 'scanning', setup });
        } catch (error) {
          if (ticket.live) setSetupFailure(enrolmentFailure(error, t('app.finishSetup.twoFactorSetupFailed')));
        }
      })();
    }, 0);
    return () => {
      guard.reset();
      clearTimeout(timer);
    };
    // A new set-up is asked for each time the card mounts (and for a new token), not when
    // the locale of the fallback text changes.
  }, [token, guard]);

  const verify = async () => {
    if (verifying || busy || !codeReady(code, AUTHENTICATOR_CODE_MIN)) return;
    tap();
    const result = await actions.run('verify', () => enableTwoFactor(token, code), {
      errorText: (error) => enrolmentFailure(error, t('app.finishSetup.twoFactorVerifyFailed')),
    });
    if (result.ok) setStep({ kind: 'finished', codes: recoveryCodesOf(result.value) });
  };

  const copyKey = async (key: string) => {
    try {
      await copyToClipboard(keyForClipboard(key));
      setKeyCopied(true);
    } catch {
      // The key stays on screen to be typed.
    }
  };

  const showSuggestions = () => {
    const scroller = scrollRef?.current;
    const target = suggestions.current;
    if (!scroller || !target) return;
    const top = target.getBoundingClientRect().top - scroller.getBoundingClientRect().top + scroller.scrollTop - SUGGESTIONS_OFFSET;
    scroller.scrollTo({ top, behavior: 'smooth' });
  };

  const openStore = (url: string) => {
    try {
      openExternal(url);
    } catch {
      // Nothing opened; the names stay as a hint.
    }
  };

  const skip = <OPButton variant="ghost" label={skipLabel} disabled={verifying || busy} onPress={onSkip} />;

  return (
    <Card gap={Spacing.three}>
      <OPText variant="heading">{t('app.finishSetup.twoFactorTitle')}</OPText>
      {step.kind === 'loading' ? (
        setupFailure ? (
          <>
            <FailureText text={setupFailure.text} code={setupFailure.code} />
            {skip}
          </>
        ) : (
          <OPText tone="secondary">{t('app.links.issuing')}</OPText>
        )
      ) : null}
      {step.kind === 'scanning' ? (
        <>
          <OPText tone="secondary">{t('app.finishSetup.twoFactorHowTo')}</OPText>
          <div className={styles.lineCentred}>
            <OPText variant="caption" tone="secondary">
              {t('app.finishSetup.twoFactorKeyLabel')}
            </OPText>
            <OPText variant="bodyStrong" data-testid="two-factor-key" className={styles.selectable} style={SPACED_OUT}>
              {step.setup.sharedKey}
            </OPText>
            <OPButton
              compact
              variant="secondary"
              label={keyCopied ? t('app.finishSetup.twoFactorKeyCopied') : t('app.finishSetup.twoFactorCopyKey')}
              onPress={() => void copyKey(step.setup.sharedKey)}
            />
          </div>
          <OPText tone="secondary">
            {t('app.finishSetup.twoFactorScanBefore')}
            <OPLink label={t('app.finishSetup.twoFactorScanLink')} variant="body" onPress={showSuggestions} style={{ display: 'inline-flex', verticalAlign: 'baseline' }} />
            {t('app.finishSetup.twoFactorScanAfter')}
          </OPText>
          <QrBox value={step.setup.authenticatorUri} size={QR_SIZE} label={t('app.finishSetup.twoFactorQrLabel')} />
          <OneTimeCodeForm
            label={t('app.finishSetup.twoFactorCodeLabel')}
            value={code}
            onChangeText={setCode}
            onSubmit={() => void verify()}
            maxLength={AUTHENTICATOR_CODE_MAX}
          />
          <FailureText text={verifyFailure?.text} code={verifyFailure?.code} />
          <OPButton
            label={t('app.finishSetup.twoFactorVerify')}
            loading={verifying}
            disabled={busy || !codeReady(code, AUTHENTICATOR_CODE_MIN)}
            onPress={() => void verify()}
          />
          <div ref={suggestions} className={styles.stackTwo}>
            <OPText variant="bodyStrong">{t('app.finishSetup.twoFactorGetApp')}</OPText>
            {(
              [
                ['app.finishSetup.twoFactorEnte', 'app.finishSetup.twoFactorEnteBody', AUTHENTICATOR_STORE_PAGES.ente],
                ['app.finishSetup.twoFactorGoogle', 'app.finishSetup.twoFactorGoogleBody', AUTHENTICATOR_STORE_PAGES.google],
              ] as const
            ).map(([name, body, url]) => (
              <div key={name} className={styles.words}>
                <OPLink label={t(name)} variant="body" onPress={() => openStore(url)} />
                <OPText tone="secondary">{t(body)}</OPText>
              </div>
            ))}
            <OPText variant="caption" tone="secondary">
              {t('app.finishSetup.twoFactorAnyApp')}
            </OPText>
          </div>
          {skip}
        </>
      ) : null}
      {step.kind === 'finished' ? <FactorOn codes={step.codes} finishLabel={finishLabel} onFinished={onFinished} busy={busy} /> : null}
    </Card>
  );
}
