import { useTranslation } from '../i18n/index.ts';
import type { Identity } from '../state/identity.tsx';
import { isLocalIdentityId } from '../state/identityState.ts';
import { FailureText, IdentityChips, MemberText, OPButton, OPText } from '../ui/index.ts';
import { CodeAvatar } from './CodeAvatar.tsx';
import { previewCaption, previewTitle } from './scanTexts.ts';
import type { VerifiedBarcode } from './verify.ts';
import styles from './Codes.module.css';

export interface ScanPreviewProps {
  barcode: VerifiedBarcode;
  identities: readonly Identity[];
  /** The identity that would accept, or null. */
  acceptingId: string | null;
  canAccept: boolean;
  error: string | null;
  onChoose: (identityId: string) => void;
  onAccept: () => void;
  onDecline: () => void;
}

/** A verified code, before the member accepts it as one of their identities. */
export function ScanPreview({ barcode, identities, acceptingId, canAccept, error, onChoose, onAccept, onDecline }: ScanPreviewProps) {
  const { t, locale } = useTranslation();
  const circle = barcode.target === 'circle';
  return (
    <div className={styles.preview}>
      <div className={styles.previewPicture}>
        <CodeAvatar thumbnailUri={barcode.thumbnailUri} name={barcode.name} seed={barcode.identityId} size={64} />
      </div>
      <OPText variant="heading" center>
        <MemberText text={previewTitle(barcode)} />
      </OPText>
      <OPText tone="secondary" center>
        {previewCaption(barcode, locale, t)}
      </OPText>
      <OPText variant="caption" tone="hero" center>
        {t('app.barcodes.signedBy')}
      </OPText>
      <OPText variant="eyebrow" tone="secondary">
        {t('app.barcodes.acceptAs')}
      </OPText>
      <IdentityChips identities={identities} selectedId={acceptingId} onSelect={onChoose} isPlaceholder={isLocalIdentityId} />
      <OPButton label={t(circle ? 'app.barcodes.join' : 'app.barcodes.connect')} disabled={!canAccept} onPress={onAccept} />
      <OPButton variant="ghost" label={t('app.barcodes.decline')} onPress={onDecline} />
      <FailureText text={error} center />
    </div>
  );
}
