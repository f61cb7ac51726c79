import { useEffect, useRef, useState } from 'react';
import { useNavigate } from 'react-router';
import { QrBox } from '../ui/QrBox.tsx';
import { useTranslation } from '../i18n/index.ts';
import { success } from '../organism/haptics.ts';
import type { Identity } from '../state/identityState.ts';
import { copyToClipboard, FailureText, KeyboardSheet, OPButton, OPText, shareLink } from '../ui/index.ts';
import { useIdentityShare } from './useIdentityShare.ts';
import styles from './Identity.module.css';

const QR_SIZE = 220;
const COPIED_MS = 2_000;

export interface ShareSheetProps {
  /** The identity shared; null closes the sheet. */
  identity: Identity | null;
  onClose: () => void;
}

/** An identity's invitation link (online) and its signed code (offline), to show or send. */
export function ShareSheet({ identity, onClose }: ShareSheetProps) {
  const open = identity !== null;
  return (
    <KeyboardSheet visible={open} onRequestClose={onClose} sheetClassName={styles.shareSheet}>
      {identity ? <ShareContent key={identity.id} identity={identity} onClose={onClose} /> : null}
    </KeyboardSheet>
  );
}

function ShareContent({ identity, onClose }: { identity: Identity; onClose: () => void }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const share = useIdentityShare(identity.id);
  const [offline, setOffline] = useState(false);
  const [copied, setCopied] = useState(false);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => {
    if (timer.current) clearTimeout(timer.current);
  }, []);

  const showCopied = () => {
    setCopied(true);
    if (timer.current) clearTimeout(timer.current);
    timer.current = setTimeout(() => setCopied(false), COPIED_MS);
  };
  const copy = async () => {
    if (!share.link) return;
    try {
      await copyToClipboard(share.link);
      success();
      showCopied();
    } catch {
      // Nothing copied: the address stays on screen.
    }
  };
  const send = async () => {
    if (!share.link) return;
    try {
      const result = await shareLink({ url: share.link, message: t('app.identity.shareMessage', { url: share.link }) });
      if (result === 'copied') showCopied();
    } catch {
      // Nothing to share with; the address stays on screen to be copied.
    }
  };

  const value = offline ? share.code : share.link;
  const error = offline ? share.codeError : share.linkError;
  const caption = share.link ?? share.linkError ?? t('app.links.issuing');

  return (
    <>
      <OPText variant="heading" role="heading" aria-level={2} center>
        {t('app.identity.shareTitle')}
      </OPText>
      <OPText variant="caption" tone="secondary" center>
        {offline ? t('app.identity.offlineBarcode') : t('app.identity.onlineBarcode')}
      </OPText>
      <div className={styles.codeSpace}>
        <QrBox value={value} size={QR_SIZE} loading={value === null && error === null} label={t('app.identity.codeLabel')} />
      </div>
      <FailureText text={error} center />
      {offline ? (
        <OPButton compact variant="secondary" label={t('app.identity.backToOnline')} disabled={share.link === null} onPress={() => setOffline(false)} />
      ) : (
        <OPButton compact variant="secondary" label={t('app.identity.generateOffline')} disabled={share.code === null} onPress={() => setOffline(true)} />
      )}
      <OPButton
        compact
        variant="earth"
        label={t('app.identity.scanCode')}
        onPress={() => {
          onClose();
          void navigate('/barcode/scan');
        }}
      />
      <OPText variant="caption" tone="secondary" center data-testid="share-link" className={styles.shareLink}>
        {caption}
      </OPText>
      {/* Compact buttons, and the link's two actions in one row where they fit: the whole sheet stands in the window at its usual size. */}
      <div className={styles.linkActions}>
        <OPButton
          compact
          label={copied ? t('app.identity.linkCopied') : t('app.identity.copyLink')}
          disabled={share.link === null}
          onPress={() => void copy()}
        />
        <OPButton compact variant="secondary" label={t('app.identity.shareLink')} disabled={share.link === null} onPress={() => void send()} />
      </div>
      <OPButton compact variant="ghost" label={t('app.identity.close')} onPress={onClose} />
    </>
  );
}
