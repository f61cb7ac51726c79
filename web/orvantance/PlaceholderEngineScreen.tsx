import { useTranslation } from '../i18n/index.ts';
import { OPText } from '../ui/index.ts';
import { EngineEntry } from './EngineEntry.tsx';

export interface PlaceholderEngineScreenProps {
  engineKey: 'Contacts' | 'Music';
  /** What the screen says while the engine is not set up. */
  textKey: string;
}

/** An engine whose own screen comes later: until it is set up, one text says what it will read. */
export function PlaceholderEngineScreen({ engineKey, textKey }: PlaceholderEngineScreenProps) {
  const { t } = useTranslation();
  return (
    <EngineEntry engineKey={engineKey}>
      {({ engine }) =>
        engine.isSetUp ? null : (
          <OPText variant="body" tone="secondary">
            {t(textKey)}
          </OPText>
        )
      }
    </EngineEntry>
  );
}
