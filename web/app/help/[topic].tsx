import { useParams } from 'react-router';
import { HelpBlockView } from '../../help/HelpBlockView.tsx';
import { HELP_BLOCKS, helpKey, isHelpTopic } from '../../help/helpTopics.ts';
import { useTranslation } from '../../i18n/index.ts';
import { BackButton, KeyboardScreen, ScreenHeader } from '../../ui/index.ts';

export default function HelpTopicScreen() {
  const { t } = useTranslation();
  const { topic } = useParams();
  // A topic this build has no page for shows nothing to read, yet never strands the member.
  if (!isHelpTopic(topic)) {
    return (
      <KeyboardScreen>
        <div>
          <BackButton fallbackHref="/" />
        </div>
      </KeyboardScreen>
    );
  }
  return (
    <KeyboardScreen>
      <ScreenHeader title={t(helpKey(topic, 'title'))} fallbackHref="/" />
      {HELP_BLOCKS[topic].map((block, index) => (
        <HelpBlockView key={index} topic={topic} block={block} />
      ))}
    </KeyboardScreen>
  );
}
