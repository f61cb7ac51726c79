import { useState } from 'react';
import { useNavigate } from 'react-router';
import { actionErrorText } from '../api/errorText.ts';
import { useGoBack } from '../ui/useGoBack.ts';
import { useTranslation } from '../i18n/index.ts';
import { SwitchRow } from '../ui/SwitchRow.tsx';
import { useAuth } from '../state/auth.tsx';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { canManage } from './circleModel.ts';
import { useCircles } from './circles.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { FailureText, KeyboardScreen, OPButton, OPText, ScreenHeader } from '../ui/index.ts';
import { CircleConnectingOwner } from './CircleConnectingOwner.tsx';
import { CircleForm } from './CircleForm.tsx';
import { CircleLoading } from './CircleLoading.tsx';
import { editChanges, type CircleFormFields } from './circleFormRules.ts';
import { CirclePicture } from './CirclePicture.tsx';
import { CircleVisibilityOwner } from './CircleVisibilityOwner.tsx';
import { DeleteCircleDialog } from './DeleteCircleDialog.tsx';
import { useCircleRecord } from './useCircleRecord.ts';
import styles from './Circles.module.css';

/** The organizer's page of a circle: its picture, the form, who sees whom, notifications, deleting. */
export function CircleEdit({ id }: { id: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const goBack = useGoBack('/circles');
  const { playerId } = useAuth();
  const { update, remove } = useCircles();
  const record = useCircleRecord(id, { fetchWhenListed: false });
  const actions = useKeyedActions();
  const [confirming, setConfirming] = useState(false);
  // Leaving the page (or signing out) while a save runs: its answer must not move the member.
  const guard = useAnswerGuard(id, playerId);
  const circle = record.circle;
  const header = <ScreenHeader title={t('app.circles.edit.title')} fallbackHref="/circles" />;

  if (!circle) {
    return (
      <KeyboardScreen>
        {header}
        <CircleLoading error={record.error} onRetry={record.retry} />
      </KeyboardScreen>
    );
  }

  if (!canManage(circle)) {
    return (
      <KeyboardScreen>
        {header}
        <OPText tone="secondary">{t('app.circles.edit.onlyOrganizers')}</OPText>
      </KeyboardScreen>
    );
  }

  const busy = actions.isBusy();
  const save = (fields: CircleFormFields) => {
    const ticket = guard.take();
    void actions.run('save', () => update(circle.id, editChanges(fields, circle))).then((result) => {
      if (result.ok && ticket.live) goBack();
    });
  };
  const offerNotifications = (on: boolean) =>
    void actions.run('notifications', () => update(circle.id, { notificationsOffered: on }), {
      errorText: (error) => actionErrorText(error, undefined, false),
    });
  const deleteCircle = () => {
    const ticket = guard.take();
    void actions.run('delete', () => remove(circle.id)).then((result) => {
      if (!result.ok || !ticket.live) return;
      setConfirming(false);
      void navigate('/circles', { replace: true });
    });
  };

  return (
    <KeyboardScreen contentClassName={styles.editContent}>
      {header}
      <CirclePicture circle={circle} blocked={busy} onChanged={record.take} />
      <CircleForm
        key={circle.id}
        existing={circle}
        submitLabel={t('app.circles.edit.submit')}
        busy={actions.isBusy('save') || actions.isBusy('notifications')}
        error={actions.errorOf('save')}
        onSubmit={save}
      />
      <CircleVisibilityOwner circle={circle} />
      <CircleConnectingOwner circle={circle} />
      <section className={styles.section}>
        <SwitchRow
          label={t('app.circles.edit.offerNotifications')}
          hint={t('app.circles.edit.offerNotificationsHint')}
          on={circle.notificationsOffered}
          disabled={busy}
          onChange={offerNotifications}
        />
        <FailureText text={actions.errorOf('notifications')} />
      </section>
      {circle.myRole === 'Owner' ? (
        <>
          <OPButton
            variant="ghost"
            label={t('app.circles.edit.delete')}
            disabled={busy}
            onPress={() => {
              actions.clearError('delete');
              setConfirming(true);
            }}
          />
          <DeleteCircleDialog
            circle={circle}
            visible={confirming}
            deleting={actions.isBusy('delete')}
            error={actions.errorOf('delete')}
            onDelete={deleteCircle}
            onCancel={() => setConfirming(false)}
          />
        </>
      ) : null}
    </KeyboardScreen>
  );
}
