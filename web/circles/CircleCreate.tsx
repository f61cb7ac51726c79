import { useNavigate } from 'react-router';
import { apiPath } from '../api/paths.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAuth } from '../state/auth.tsx';
import { useAnswerGuard } from '../state/answerGuard.ts';
import { useCircles } from './circles.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { usePush } from '../state/push.tsx';
import { KeyboardScreen, OPText, ScreenHeader } from '../ui/index.ts';
import { CircleForm } from './CircleForm.tsx';
import type { CircleFormFields } from './circleFormRules.ts';

/** A new circle: the form, then the new circle's page in place of this one. */
export function CircleCreate() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const { playerId } = useAuth();
  const { create } = useCircles();
  const push = usePush();
  const actions = useKeyedActions();
  const guard = useAnswerGuard(playerId);

  const submit = (fields: CircleFormFields) => {
    const ticket = guard.take();
    void actions.run('create', () => create({ ...fields })).then(async (result) => {
      if (!result.ok || !ticket.live) return;
      await push.ask().catch(() => false);
      if (ticket.live) void navigate(apiPath`/circle/${result.value.id}`, { replace: true });
    });
  };

  return (
    <KeyboardScreen>
      <ScreenHeader title={t('app.circles.create.title')} fallbackHref="/circles" />
      <OPText tone="secondary">{t('app.circles.create.intro')}</OPText>
      <CircleForm submitLabel={t('app.circles.create.submit')} busy={actions.isBusy('create')} error={actions.errorOf('create')} onSubmit={submit} />
    </KeyboardScreen>
  );
}
