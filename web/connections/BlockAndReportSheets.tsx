import { useState } from 'react';
import type { Connection } from '../api/connections.ts';
import { actionErrorText } from '../api/errorText.ts';
import { fileReport, REPORT_REASONS, type ReportReason } from '../api/reports.ts';
import { useTranslation } from '../i18n/index.ts';
import { reasonLabel } from '../moderation/reasonLabel.ts';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useAuth } from '../state/auth.tsx';
import { useConnections } from './connections.tsx';
import { useIdentity } from '../state/identity.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { CheckOption, ChoiceOption, OptionGroup } from '../ui/ChoiceOption.tsx';
import { FailureText, KeyboardSheet, OPButton, OPField, OPText } from '../ui/index.ts';
import { reportReference } from './connectionTexts.ts';
import styles from './Connections.module.css';

export const REPORT_DETAILS_MAX = 2000;

export interface BlockAndReportSheetsProps {
  connection: Connection;
  name: string;
  visible: boolean;
  onClose: () => void;
}

type Step = 'block' | 'report' | 'sent';

/** Blocking a member, then maybe reporting them: the block dialog, the report sheet and the thank-you. */
export function BlockAndReportSheets({ connection, name, visible, onClose }: BlockAndReportSheetsProps) {
  const { t, locale } = useTranslation();
  const { token, playerId } = useAuth();
  const { selected } = useIdentity();
  const { block } = useConnections();
  const actions = useKeyedActions((error) => actionErrorText(error, t));
  const [step, setStep] = useState<Step>('block');
  const [reason, setReason] = useState<ReportReason | null>(null);
  const [details, setDetails] = useState('');
  const [criminal, setCriminal] = useState(false);
  const [reference, setReference] = useState<string | null>(null);
  // A closed sheet, another connection or another member: a late answer moves no step.
  const guard = useAnswerGuard(connection.id, visible, playerId, token);

  if (!visible) return null;

  const close = () => {
    guard.reset();
    setStep('block');
    setReason(null);
    setDetails('');
    setCriminal(false);
    setReference(null);
    actions.clearError('block');
    actions.clearError('blockAndReport');
    actions.clearError('report');
    onClose();
  };

  const runBlock = (key: 'block' | 'blockAndReport') => {
    if (actions.isBusy()) return;
    // One error line for both block buttons: it speaks of the press just made.
    actions.clearError(key === 'block' ? 'blockAndReport' : 'block');
    const ticket = guard.take();
    void actions
      .run(key, async () => {
        if (connection.status !== 'Blocked') await block(connection.id);
      })
      .then((result) => {
        if (!result.ok || !ticket.live) return;
        if (key === 'block') close();
        else setStep('report');
      });
  };

  const send = () => {
    if (!token || reason === null) return;
    const ticket = guard.take();
    void actions
      .run('report', () =>
        fileReport(token, {
          connectionId: connection.id,
          identityId: selected?.id ?? null,
          reason,
          details,
          potentiallyCriminal: criminal,
          locale,
        }),
      )
      .then((result) => {
        if (!result.ok || !ticket.live) return;
        setReference(reportReference(result.value.id));
        setStep('sent');
      });
  };

  if (step === 'sent') {
    return (
      <KeyboardSheet visible onRequestClose={close}>
        <OPText variant="heading" role="heading" aria-level={2}>
          {t('app.moderation.thanks')}
        </OPText>
        <OPText tone="secondary">{reference ? t('app.moderation.received', { reference }) : t('app.moderation.receivedNoReference')}</OPText>
        <OPButton label={t('app.moderation.done')} onPress={close} />
      </KeyboardSheet>
    );
  }

  if (step === 'report') {
    const sending = actions.isBusy('report');
    // Closed while sending, the member would never see the reference of the report filed.
    return (
      <KeyboardSheet visible onRequestClose={sending ? undefined : close}>
        <OPText variant="heading" role="heading" aria-level={2}>
          {t('app.moderation.reportTitle', { name })}
        </OPText>
        <OPText variant="bodyStrong">{t('app.moderation.whatHappened')}</OPText>
        <OptionGroup label={t('app.moderation.whatHappened')}>
          {REPORT_REASONS.map((option) => (
            <ChoiceOption key={option} label={reasonLabel(option, t)} selected={reason === option} disabled={sending} onPress={() => setReason(option)} />
          ))}
        </OptionGroup>
        <OPField
          label={t('app.moderation.details')}
          minHeight={72}
          maxLength={REPORT_DETAILS_MAX}
          value={details}
          readOnly={sending}
          onChangeText={(text) => setDetails(text.slice(0, REPORT_DETAILS_MAX))}
        />
        <div className={styles.checkWithHint}>
          <CheckOption label={t('app.moderation.criminal')} selected={criminal} disabled={sending} onPress={() => setCriminal((on) => !on)} />
          <OPText variant="caption" tone="secondary" className={styles.hintUnderCheck}>
            {t('app.moderation.criminalHint')}
          </OPText>
        </div>
        <OPText variant="caption" tone="secondary">
          {t('app.moderation.includes', { name })}
        </OPText>
        <FailureText text={actions.errorOf('report')} testId="report-error" tone="danger" />
        <OPButton label={t('app.moderation.send')} loading={sending} disabled={reason === null || !token || sending} onPress={send} />
        <OPButton variant="ghost" label={t('app.moderation.cancel')} disabled={sending} onPress={close} />
      </KeyboardSheet>
    );
  }

  const blocking = actions.isBusy();
  return (
    <KeyboardSheet visible onRequestClose={blocking ? undefined : close}>
      <OPText variant="heading" role="heading" aria-level={2}>
        {t('app.moderation.blockTitle', { name })}
      </OPText>
      <OPText tone="secondary">{t('app.moderation.blockBody')}</OPText>
      <FailureText text={actions.errorOf('block') ?? actions.errorOf('blockAndReport')} testId="block-error" tone="danger" />
      <OPButton label={t('app.moderation.block')} loading={actions.isBusy('block')} disabled={blocking} onPress={() => runBlock('block')} />
      <OPButton
        variant="secondary"
        label={t('app.moderation.blockAndReport')}
        loading={actions.isBusy('blockAndReport')}
        disabled={blocking}
        onPress={() => runBlock('blockAndReport')}
      />
      <OPButton variant="ghost" label={t('app.moderation.cancel')} disabled={blocking} onPress={close} />
    </KeyboardSheet>
  );
}
