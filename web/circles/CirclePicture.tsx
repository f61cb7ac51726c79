import { ApiError } from '../api/apiError.ts';
import type { Circle } from '../api/circles.ts';
import { deleteCircleImage, uploadCircleImage } from '../api/circles.ts';
import { actionErrorText } from '../api/errorText.ts';
import { useTranslation } from '../i18n/index.ts';
import { useAuth } from '../state/auth.tsx';
import { useCircles } from './circles.tsx';
import { pickProfileImage } from '../state/identity.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { notSignedInError } from '../state/playerList.ts';
import { EditableAvatar, FailureText, OPLink, OPText } from '../ui/index.ts';
import styles from './Circles.module.css';

export interface CirclePictureProps {
  circle: Circle;
  /** The form is saving: the picture waits. */
  blocked: boolean;
  /** Takes the circle the backend answered with. */
  onChanged(circle: Circle): void;
}

/** The circle's picture: one picture action at a time, its failure without the code. */
export function CirclePicture({ circle, blocked, onChanged }: CirclePictureProps) {
  const { t } = useTranslation();
  const { token } = useAuth();
  const { refresh } = useCircles();
  // A refusal for size carries the server's own words, which are neither the member's language nor a way out.
  const actions = useKeyedActions((error) =>
    error instanceof ApiError && error.status === 413 ? t('app.circles.edit.pictureTooLarge') : actionErrorText(error, undefined, false),
  );
  const busy = actions.isBusy();

  const run = (key: string, call: (bearer: string) => Promise<Circle | null>) =>
    void actions.run(
      key,
      async () => {
        if (!token) throw notSignedInError();
        return call(token);
      },
      {
        followUp: (next) => {
          if (next === null) return;
          onChanged(next);
          return refresh();
        },
      },
    );

  const change = () =>
    run('picture', async (bearer) => {
      const picked = await pickProfileImage();
      return picked === null ? null : uploadCircleImage(bearer, circle.id, picked);
    });

  const error = actions.errorOf('picture') ?? actions.errorOf('removePicture');
  return (
    <section className={styles.sectionStart}>
      <OPText variant="heading">{t('app.circles.edit.picture')}</OPText>
      <EditableAvatar
        size={88}
        name={circle.name}
        imageUrl={circle.imageUrl ?? null}
        seed={circle.id}
        accessibilityLabel={circle.imageUrl ? t('app.circles.edit.changePicture') : t('app.circles.edit.addPicture')}
        busy={busy}
        blocked={blocked}
        onPress={change}
      />
      {circle.imageUrl ? (
        <OPLink
          label={t('app.circles.edit.removePicture')}
          disabled={busy || blocked}
          loading={actions.isBusy('removePicture')}
          onPress={() => run('removePicture', (bearer) => deleteCircleImage(bearer, circle.id))}
        />
      ) : null}
      <FailureText text={error} />
    </section>
  );
}
