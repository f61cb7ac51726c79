import type { Circle, SharingLevel } from '../api/circles.ts';
import { useTranslation } from '../i18n/index.ts';
import { useCircles } from './circles.tsx';
import { useKeyedActions } from '../state/keyedActions.ts';
import { CheckOption, ChoiceOption, OptionGroup } from '../ui/ChoiceOption.tsx';
import { FailureText, OPText } from '../ui/index.ts';
import { LEVELS, levelKey, toggledOffer } from './sharingRules.ts';
import styles from './Circles.module.css';

/** Who members are seen by: the circle's fixed level, or the levels members may choose from. */
export function CircleVisibilityOwner({ circle }: { circle: Circle }) {
  const { t } = useTranslation();
  const { update } = useCircles();
  const actions = useKeyedActions();
  const sharing = circle.sharing;
  if (!sharing || sharing.regime === 'Open' || !Array.isArray(sharing.offered)) return null;
  const busy = actions.isBusy();
  const save = (changes: Record<string, unknown>) => void actions.run('memberVisibility', () => update(circle.id, changes));
  const fixed = sharing.regime === 'SetByCircle';
  const title = fixed ? t('app.sharing.owner.setTitle') : t('app.sharing.owner.chooseTitle');

  return (
    <section className={styles.section}>
      <OPText variant="heading">{title}</OPText>
      <OptionGroup label={title} multiple={!fixed}>
        {LEVELS.map((level: SharingLevel) => {
          const ticked = fixed ? sharing.circleLevel === level : sharing.offered.includes(level);
          const locked = !fixed && ticked && sharing.offered.length === 1;
          if (fixed) {
            return (
              <ChoiceOption
                key={level}
                label={t(levelKey(level))}
                selected={ticked}
                disabled={busy}
                onPress={() => {
                  if (!ticked) save({ memberVisibility: level });
                }}
              />
            );
          }
          // The last offered level stays: members must have something to choose.
          return (
            <div key={level} className={locked ? styles.locked : undefined}>
              <CheckOption
                label={t(levelKey(level))}
                selected={ticked}
                disabled={busy || locked}
                onPress={() => save({ memberVisibilityChoices: toggledOffer(sharing.offered, level) })}
              />
            </div>
          );
        })}
      </OptionGroup>
      {fixed ? null : (
        <OPText variant="caption" tone="secondary">
          {t('app.sharing.owner.startLevel', { level: t(levelKey(sharing.circleLevel)) })}
        </OPText>
      )}
      <FailureText text={actions.errorOf('memberVisibility')} />
    </section>
  );
}
