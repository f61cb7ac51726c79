import { useTranslation } from '../i18n/index.ts';
import { BirthChartSetup } from './BirthChartSetup.tsx';
import { EngineEntry } from './EngineEntry.tsx';
import { chartHelpTopic, type BirthChartEngineKey } from './engines.ts';
import { FacetRow } from './FacetRow.tsx';
import { summaryLines } from './readingText.ts';
import { ReadingView } from './ReadingView.tsx';
import { useEngineReading } from './useEngineReading.ts';

/** One birth-chart engine: what it asks about, and today's reading (the same in every scope). */
export function ChartScreen({ engineKey }: { engineKey: BirthChartEngineKey }) {
  const { t, locale } = useTranslation();
  const { reading, loading, error, notFound, reload } = useEngineReading(engineKey);
  const caption = reading?.state === 'ready' ? summaryLines(engineKey, reading.summary, t, locale).join('\n') : undefined;
  return (
    <EngineEntry engineKey={engineKey} helpTopic={chartHelpTopic(engineKey)} caption={caption} setup={() => <BirthChartSetup />}>
      {(context) => (
        <>
          <FacetRow {...context} />
          <ReadingView engineKey={engineKey} reading={reading} loading={loading} error={error} notFound={notFound} onRetry={reload} />
        </>
      )}
    </EngineEntry>
  );
}
