import type { TalkRecording } from '../api/talk.ts';
import { dotted, useTranslation } from '../i18n/index.ts';
import { OPText } from '../ui/index.ts';
import { formatDate } from '../api/time.ts';
import { formatMinutesSeconds } from '../api/time.ts';
import styles from './TalkList.module.css';
import talk from './Talk.module.css';

export function RecordingList({ recordings, locale }: { recordings: readonly TalkRecording[]; locale: string }) {
  const { t } = useTranslation();
  if (recordings.length === 0) return null;
  return (
    <div className={styles.section}>
      <OPText variant="eyebrow" tone="secondary">
        {t('app.talk.recordings')}
      </OPText>
      {recordings.map((recording) => (
        <div key={recording.id} className={styles.section}>
          <OPText variant="caption" tone="secondary">
            {dotted([
              formatDate(recording.startedUtc, locale, 'clockTime'),
              recording.mode === 'Video' ? t('app.talk.modeVideo') : t('app.talk.modeVoice'),
              recording.durationSeconds > 0 ? formatMinutesSeconds(recording.durationSeconds) : null,
            ])}
          </OPText>
          {recording.url ? (
            recording.mode === 'Video' ? (
              <video src={recording.url} controls loop={false} className={talk.video} />
            ) : (
              <audio src={recording.url} controls loop={false} className={talk.audio} />
            )
          ) : (
            <OPText variant="caption" tone="secondary">
              {t('app.talk.sessionDeleted')}
            </OPText>
          )}
        </div>
      ))}
    </div>
  );
}
