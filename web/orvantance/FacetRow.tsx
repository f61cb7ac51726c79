import { useState } from 'react';
import { INHERIT } from '../api/orvantanceRecords.ts';
import { useTranslation } from '../i18n/index.ts';
import { ChoiceFrame, ChoiceHead, ChoiceValue } from '../ui/ChoiceFrame.tsx';
import { CheckOption, ChoiceOption, OptionGroup } from '../ui/ChoiceOption.tsx';
import type { EngineContext } from './engineContext.ts';
import { facetsLine, facetsOnOf, facetsText, SaveKeys } from './settingsRules.ts';
import { facetName } from './words.ts';

/** What an engine asks about: the facets on, or the scope's inherited choice. */
export function FacetRow({ engine, saveEngine, isBusy, errorText, inheritLabel }: EngineContext) {
  const { t } = useTranslation();
  const [open, setOpen] = useState(false);
  if (engine.facets.length === 0) return null;
  const busy = isBusy(SaveKeys.facets);
  const on = facetsOnOf(engine);
  const inherited = engine.facetsOwn === null;
  const title = t('app.orvantance.facet');
  const press = (facet: string) => void saveEngine(SaveKeys.facets, { facets: facetsText(engine, facet) });
  const value = <ChoiceValue busy={busy} text={facetsLine(engine, ' · ', t)} tone={on.length === 0 ? 'secondary' : 'hero'} />;

  return (
    <ChoiceFrame head={<ChoiceHead title={title} value={value} />} open={open} onToggle={() => setOpen((v) => !v)} error={errorText(SaveKeys.facets)}>
      {inheritLabel !== null ? (
        <OptionGroup label={title}>
          <ChoiceOption
            label={inheritLabel}
            selected={inherited}
            disabled={busy}
            onPress={() => {
              if (!inherited) press(INHERIT);
            }}
          />
        </OptionGroup>
      ) : null}
      <OptionGroup label={title} multiple>
        {engine.facets.map((facet) => (
          <CheckOption key={facet} label={facetName(facet, t)} selected={on.includes(facet)} disabled={busy} onPress={() => press(facet)} />
        ))}
      </OptionGroup>
    </ChoiceFrame>
  );
}
