import { useCallback, useEffect, useRef, useState } from 'react';
import { actionErrorText } from '../../api/request.ts';
import { CameraScanner } from '../../codes/CameraScanner.tsx';
import { ScanList } from '../../codes/ScanList.tsx';
import { ScanPreview } from '../../codes/ScanPreview.tsx';
import { acceptedText, problemText } from '../../codes/scanTexts.ts';
import type { BarcodeProblem, VerifiedBarcode } from '../../codes/verify.ts';
import { useTranslation } from '../../i18n/index.ts';
import { useBarcodes } from '../../codes/barcodes.tsx';
import { useIdentity } from '../../state/identity.tsx';
import { actingIdentity, canActAs } from '../../state/identityState.ts';
import { usePush } from '../../state/push.tsx';
import { KeyboardScreen, OPButton, OPText, ScreenHeader } from '../../ui/index.ts';
import styles from '../../codes/Codes.module.css';

type Phase =
  | { kind: 'scanning' }
  | { kind: 'preview'; barcode: VerifiedBarcode }
  | { kind: 'problem'; problem: BarcodeProblem }
  | { kind: 'accepted'; barcode: VerifiedBarcode };

export default function ScanScreen() {
  const { t } = useTranslation();
  const barcodes = useBarcodes();
  const { identities, selected } = useIdentity();
  const push = usePush();
  const [phase, setPhase] = useState<Phase>({ kind: 'scanning' });
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [error, setError] = useState<string | null>(null);
  // A code decoded while another is checked, or once the screen has moved on, is ignored.
  const phaseRef = useRef(phase);
  phaseRef.current = phase;
  const checking = useRef(false);
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const { verify } = barcodes;
  const onCode = useCallback(
    (text: string) => {
      if (phaseRef.current.kind !== 'scanning' || checking.current) return;
      checking.current = true;
      void verify(text).then(
        (result) => {
          checking.current = false;
          if (!live.current || phaseRef.current.kind !== 'scanning') return;
          setError(null);
          setPhase(result.ok ? { kind: 'preview', barcode: result.barcode } : { kind: 'problem', problem: result.problem });
        },
        // The checker's code could not be loaded: the next frame tries again.
        () => {
          checking.current = false;
        },
      );
    },
    [verify],
  );

  const acting = actingIdentity(chosenId, identities, selected);
  const scanAgain = () => {
    setError(null);
    setPhase({ kind: 'scanning' });
  };
  const accept = (barcode: VerifiedBarcode) => {
    if (!canActAs(acting)) return;
    try {
      barcodes.accept(barcode, acting.id);
    } catch (failure) {
      setError(actionErrorText(failure, t, false));
      return;
    }
    setPhase({ kind: 'accepted', barcode });
    // Offering push is a courtesy; the code is queued all the same.
    void push.ask().catch(() => false);
  };

  return (
    <KeyboardScreen contentClassName={styles.content}>
      <ScreenHeader title={t('app.barcodes.scanTitle')} fallbackHref="/connections" />
      {phase.kind === 'scanning' ? <CameraScanner onCode={onCode} /> : null}
      {phase.kind === 'preview' ? (
        <ScanPreview
          barcode={phase.barcode}
          identities={identities}
          acceptingId={acting?.id ?? null}
          canAccept={canActAs(acting)}
          error={error}
          onChoose={setChosenId}
          onAccept={() => accept(phase.barcode)}
          onDecline={scanAgain}
        />
      ) : null}
      {phase.kind === 'problem' ? <ScanNotice text={problemText(phase.problem, t)} alert onScanAgain={scanAgain} /> : null}
      {phase.kind === 'accepted' ? <ScanNotice text={acceptedText(phase.barcode, t)} onScanAgain={scanAgain} /> : null}
      <ScanList entries={barcodes.queue} onDismiss={barcodes.dismiss} />
    </KeyboardScreen>
  );
}

/** What a scan came to, with the way back to the camera. */
function ScanNotice({ text, alert = false, onScanAgain }: { text: string; alert?: boolean; onScanAgain: () => void }) {
  const { t } = useTranslation();
  return (
    <div className={styles.column}>
      <OPText role={alert ? 'alert' : 'status'}>{text}</OPText>
      <OPButton variant="secondary" label={t('app.barcodes.scanAnother')} onPress={onScanAgain} />
    </div>
  );
}
