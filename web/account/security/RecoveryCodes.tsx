import { useState } from 'react';
import { useTranslation } from '../../i18n/index.ts';
import { copyToClipboard, OPButton, OPText } from '../../ui/index.ts';
import styles from '../../forms/Forms.module.css';

/**
 * Codes and keys the member copies out, spaced so that each character reads apart. Given as the
 * text's own style, which wins over the locale's letter spacing.
 */
export const SPACED_OUT = { letterSpacing: 2 } as const;

export interface RecoveryCodesProps {
  codes: readonly string[];
  finishLabel: string;
  onFinished: () => void;
  busy?: boolean;
}

/** The one-time recovery codes, shown once; the client keeps them nowhere. */
export function RecoveryCodes({ codes, finishLabel, onFinished, busy = false }: RecoveryCodesProps) {
  const { t } = useTranslation();
  const [copied, setCopied] = useState(false);
  const copy = async () => {
    try {
      await copyToClipboard(codes.join('\n'));
      setCopied(true);
    } catch {
      // Nothing to say: the codes stay on screen to be written down.
    }
  };
  return (
    <div className={styles.stackThree}>
      <OPText variant="heading">{t('app.finishSetup.recoveryTitle')}</OPText>
      <OPText tone="secondary">{t('app.finishSetup.recoveryBody')}</OPText>
      <div data-testid="recovery-codes" className={`${styles.stackOne} ${styles.selectable}`}>
        {codes.map((code) => (
          <OPText key={code} variant="bodyStrong" style={SPACED_OUT}>
            {code}
          </OPText>
        ))}
      </div>
      <OPButton
        variant="secondary"
        label={copied ? t('app.finishSetup.recoveryCopied') : t('app.finishSetup.recoveryCopy')}
        onPress={() => void copy()}
      />
      <OPButton label={finishLabel} loading={busy} onPress={onFinished} />
    </div>
  );
}

/** How a factor's set-up ends: its recovery codes when the answer had some, else "Two-factor is on". */
export function FactorOn({ codes, finishLabel, onFinished, busy = false }: { codes: readonly string[] | null } & Omit<RecoveryCodesProps, 'codes'>) {
  const { t } = useTranslation();
  if (codes) return <RecoveryCodes codes={codes} finishLabel={finishLabel} onFinished={onFinished} busy={busy} />;
  return (
    <>
      <OPText tone="hero">{t('app.finishSetup.twoFactorOn')}</OPText>
      <OPButton label={finishLabel} loading={busy} onPress={onFinished} />
    </>
  );
}
