import { useNavigate } from 'react-router';
import type { Circle } from '../api/circles.ts';
import { useTranslation } from '../i18n/index.ts';
import { canManage } from './circleModel.ts';
import { useCircles } from './circles.tsx';
import { SwitchRow } from '../ui/SwitchRow.tsx';
import type { KeyedActions } from '../state/keyedActions.ts';
import { FailureText, OPButton, OPText } from '../ui/index.ts';
import styles from './Circles.module.css';

const MODES = [
  ['Text', 'app.circles.detail.chat'],
  ['Voice', 'app.circles.detail.voice'],
  ['Video', 'app.circles.detail.video'],
] as const;

/** Talk in the circle, and whether its messages and calls reach the member. */
export function CircleTalk({ circle, actions, error }: { circle: Circle; actions: KeyedActions; error: string | null }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { setNotifications } = useCircles();
  const messages = circle.myNotifications?.messages ?? false;
  const calls = circle.myNotifications?.calls ?? false;
  const notify = (nextMessages: boolean, nextCalls: boolean) =>
    void actions.run('notify', () => setNotifications(circle.id, nextMessages, nextCalls));
  const busy = actions.isBusy();

  return (
    <section className={styles.section}>
      <OPText variant="heading">{t('app.circles.detail.talk')}</OPText>
      <div className={styles.buttons}>
        {MODES.map(([mode, label]) => (
          <OPButton
            key={mode}
            variant="secondary"
            compact
            label={t(label)}
            onPress={() => void navigate(`/talk/conversation?${new URLSearchParams({ kind: 'Circle', id: circle.id, mode })}`)}
          />
        ))}
      </div>
      <OPButton
        variant="ghost"
        label={t('app.circles.detail.conversations')}
        onPress={() => void navigate(`/talk/sessions?${new URLSearchParams({ kind: 'Circle', id: circle.id })}`)}
      />
      {circle.notificationsOffered ? (
        <>
          <SwitchRow label={t('app.circles.detail.notifyMessages')} on={messages} disabled={busy} onChange={(on) => notify(on, calls)} />
          <SwitchRow label={t('app.circles.detail.notifyCalls')} on={calls} disabled={busy} onChange={(on) => notify(messages, on)} />
          <FailureText text={error} />
        </>
      ) : (
        <OPText variant="caption" tone="secondary">
          {canManage(circle) ? t('app.circles.detail.noNotificationsManage') : t('app.circles.detail.noNotifications')}
        </OPText>
      )}
    </section>
  );
}
