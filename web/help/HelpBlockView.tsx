import { useTranslation } from '../i18n/index.ts';
import { OPText } from '../ui/index.ts';
import { helpKey, isHelpPair, type HelpBlock, type HelpTopic } from './helpTopics.ts';
import styles from './Help.module.css';

/** One block of a help page: its heading, then a paragraph or a technical line with its plain words. */
export function HelpBlockView({ topic, block }: { topic: HelpTopic; block: HelpBlock }) {
  const { t } = useTranslation();
  return (
    <div className={styles.block}>
      {block.heading ? (
        <OPText variant="eyebrow" tone="secondary" role="heading" aria-level={2}>
          {t(helpKey(topic, block.heading))}
        </OPText>
      ) : null}
      {isHelpPair(block) ? (
        <>
          <OPText variant="bodyStrong">{t(helpKey(topic, block.jargon))}</OPText>
          <OPText tone="secondary">{t(helpKey(topic, block.plain))}</OPText>
        </>
      ) : (
        <OPText tone="secondary">{t(helpKey(topic, block.body))}</OPText>
      )}
    </div>
  );
}
