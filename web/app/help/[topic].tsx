import { useParams } from 'react-router';
import { HelpBlockView } from '../../help/HelpBlockView.tsx';
import { HELP_BLOCKS, helpKey, isHelpTopic } from '../../help/helpTopics.ts';
import { useTranslation } from '../../i18n/index.ts';
import { KeyboardScreen, ScreenHeader, Spacing } from '../../ui/index.ts';

export default function HelpTopicScreen() {
  const { t } = useTranslation();
  const { topic } = useParams();
  // An unknown topic is no page at all.
  if (!isHelpTopic(topic)) return null;
  return (
    <KeyboardScreen contentContainerStyle={{ gap: Spacing.four }}>
      <ScreenHeader title={t(helpKey(topic, 'title'))} fallbackHref="/" />
      {HELP_BLOCKS[topic].map((block, index) => (
        <HelpBlockView key={index} topic={topic} block={block} />
      ))}
    </KeyboardScreen>
  );
}
