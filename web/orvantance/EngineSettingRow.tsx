import { useState } from 'react';
import { INHERIT, ORVANTANCE_NOTIFY_LEVELS, type EngineSetting } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { ChoiceFrame, ChoiceHead, ChoiceValue } from '../ui/ChoiceFrame.tsx';
import { ChoiceOption, OptionGroup, choiceRowStyles as styles } from '../ui/ChoiceOption.tsx';
import { OPText } from '../ui/index.ts';
import { engineRowStatus, shownEngineNotify, shownEngineState } from './settingsRules.ts';
import { engineName, notifyLabel } from './words.ts';

export interface EngineSettingRowProps {
  engine: EngineSetting;
  /** The text of the scope's inherit option; null in the account scope. */
  inheritLabel: string | null;
  busy: boolean;
  error: string | null;
  onState: (state: 'inherit' | 'on' | 'off') => void;
  onNotify: (level: string) => void;
  onShowPath: (on: boolean) => void;
}

interface Choice<T> {
  key: string;
  label: string;
  value: T;
}

/** One group of the open row; pressing the option that is chosen already sends nothing. */
function Choices<T>({ title, label, choices, current, busy, onPick }: { title?: string; label: string; choices: Choice<T>[]; current: T; busy: boolean; onPick: (value: T) => void }) {
  return (
    <OptionGroup title={title} label={label}>
      {choices.map((choice) => (
        <ChoiceOption
          key={choice.key}
          label={choice.label}
          selected={choice.value === current}
          disabled={busy}
          onPress={() => {
            if (choice.value !== current) onPick(choice.value);
          }}
        />
      ))}
    </OptionGroup>
  );
}

/** One engine of the settings list: on or off, its notifications and, where it has one, the show-path switch. */
export function EngineSettingRow({ engine, inheritLabel, busy, error, onState, onNotify, onShowPath }: EngineSettingRowProps) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  const name = engineName(engine.key, t);

  if (!engine.isImplemented) {
    return (
      <div className={styles.frame} data-engine={engine.key}>
        <div className={styles.head}>
          <ChoiceHead title={name} value={<ChoiceValue busy={false} text={t('app.orvantance.comingSoon')} tone="secondary" />} />
        </div>
      </div>
    );
  }

  const onOff = (on: boolean) => t(on ? 'app.orvantance.stateOn' : 'app.orvantance.stateOff');
  const inherit = <T,>(value: T): Choice<T>[] => (inheritLabel === null ? [] : [{ key: 'inherit', label: inheritLabel, value }]);
  const status = engineRowStatus(engine, t);
  const value = <ChoiceValue busy={busy} text={status.text} tone={status.tone} />;
  const notifications = t('app.orvantance.notifications');
  const showPath = t('app.orvantance.showPath');
  const head = engine.hasShowPath ? (
    <span className={styles.headText}>
      <OPText variant="bodyStrong">{name}</OPText>
      <span className={styles.headLine}>
        <OPText variant="caption" tone="secondary">{`${showPath} · ${onOff(engine.showPath)}`}</OPText>
        {value}
      </span>
    </span>
  ) : (
    <ChoiceHead title={name} value={value} />
  );

  return (
    <div data-engine={engine.key}>
      <ChoiceFrame head={head} open={open} onToggle={() => setOpen((v) => !v)} error={error}>
        <Choices
          label={name}
          choices={[...inherit<string>('inherit'), { key: 'on', label: onOff(true), value: 'on' }, { key: 'off', label: onOff(false), value: 'off' }]}
          current={shownEngineState(engine, inheritLabel !== null)}
          busy={busy}
          onPick={(state) => onState(state as 'inherit' | 'on' | 'off')}
        />
        <Choices
          title={notifications}
          label={`${name}: ${notifications}`}
          choices={[...inherit<string>(INHERIT), ...ORVANTANCE_NOTIFY_LEVELS.map((level) => ({ key: level, label: notifyLabel(level, t), value: level as string }))]}
          current={shownEngineNotify(engine, inheritLabel !== null)}
          busy={busy}
          onPick={onNotify}
        />
        {engine.hasShowPath ? (
          <Choices
            title={showPath}
            label={`${name}: ${showPath}`}
            choices={[{ key: 'on', label: onOff(true), value: true }, { key: 'off', label: onOff(false), value: false }]}
            current={engine.showPath}
            busy={busy}
            onPick={onShowPath}
          />
        ) : null}
      </ChoiceFrame>
    </div>
  );
}
