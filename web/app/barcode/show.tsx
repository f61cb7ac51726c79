import { useState } from 'react';
import { useSearchParams } from 'react-router';
import { QrBox } from '../../ui/QrBox.tsx';
import { shownValidUntil } from '../../codes/scanTexts.ts';
import { useCircleShare } from '../../codes/useCircleShare.ts';
import { useShownCode } from '../../codes/useShownCode.ts';
import { useTranslation } from '../../i18n/index.ts';
import { useAuth } from '../../state/auth.tsx';
import { useCircles } from '../../circles/circles.tsx';
import { useIdentity } from '../../state/identity.tsx';
import { actingIdentity, canActAs, isLocalIdentityId } from '../../state/identityState.ts';
import { FailureText, IdentityChips, KeyboardScreen, OPButton, OPText, ScreenHeader } from '../../ui/index.ts';
import styles from '../../codes/Codes.module.css';

const QR_SIZE = 260;

/** `?circle=` names the circle whose codes are shown; blank counts as none. */
function circleParam(params: URLSearchParams): string | null {
  const value = params.get('circle')?.trim() ?? '';
  return value === '' ? null : value;
}

export default function ShowCodeScreen() {
  const { t, locale } = useTranslation();
  const [params] = useSearchParams();
  const circleId = circleParam(params);
  const { token } = useAuth();
  const { identities, selected } = useIdentity();
  const { items: circles } = useCircles();
  const [chosenId, setChosenId] = useState<string | null>(null);
  const identity = actingIdentity(chosenId, identities, selected);
  const shown = useShownCode(identity?.id ?? null, circleId);
  const circle = circleId === null ? null : (circles.find((c) => c.id === circleId) ?? null);
  const share = useCircleShare(token, identity?.id ?? null, circle);

  const title = circle && circle.name !== '' ? t('app.barcodes.codeFor', { name: circle.name }) : t('app.barcodes.yourCode');
  const hint = circle ? t('app.barcodes.showCircleHint') : t('app.barcodes.showIdentityHint');
  // Nobody to show a code for: say so rather than wait for ever.
  const error = shown.error ?? (identity === null && token === null ? t('app.barcodes.signInToShow') : null);
  const waiting = shown.issuing || (shown.code === null && error === null);
  const validUntil = shownValidUntil(shown.code?.expiresUtc, locale, t);

  return (
    <KeyboardScreen contentClassName={styles.content}>
      <ScreenHeader title={title} caption={hint} fallbackHref="/connections" />
      <div className={styles.column}>
        <OPText variant="eyebrow" tone="secondary">
          {t('app.barcodes.showAs')}
        </OPText>
        <IdentityChips identities={identities} selectedId={identity?.id ?? null} onSelect={setChosenId} isPlaceholder={isLocalIdentityId} disabled={shown.issuing} />
      </div>
      <div className={`${styles.column} ${styles.centred}`}>
        <QrBox value={shown.code?.payload ?? null} size={QR_SIZE} loading={waiting} label={t('app.barcodes.codeLabel')} />
        {validUntil ? (
          <OPText variant="caption" tone="secondary" center>
            {validUntil}
          </OPText>
        ) : null}
        <FailureText text={error} center />
      </div>
      <div className={styles.column}>
        <OPButton
          variant="ghost"
          label={t('app.barcodes.newCode')}
          disabled={shown.issuing || !canActAs(identity)}
          onPress={shown.renew}
        />
        {circle && identity ? (
          <>
            <OPButton variant="secondary" label={t('app.barcodes.shareCircle')} loading={share.busy} disabled={!share.canShare} onPress={share.share} />
            {share.copied ? (
              <OPText variant="caption" tone="secondary" center>
                {t('app.barcodes.linkCopied')}
              </OPText>
            ) : null}
            <FailureText text={share.error} center />
            {share.unshared ? (
              <OPText variant="caption" center dir="ltr">
                {share.unshared}
              </OPText>
            ) : null}
          </>
        ) : null}
      </div>
    </KeyboardScreen>
  );
}
