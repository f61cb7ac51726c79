import type { MeetRecord } from '../api/meet.ts';
import { useTranslation } from '../i18n/index.ts';
import { FailureText, OPButton } from '../ui/index.ts';
import styles from './Connections.module.css';

export interface MeetingSectionProps {
  name: string;
  activeMeet: MeetRecord | null;
  /** The other side is among the people nearby. */
  nearby: boolean;
  recorderOpen: boolean;
  requesting: boolean;
  requestError: string | null;
  onOpenMeet: (id: string) => void;
  onRequestMeet: () => void;
  onOpenRecorder: () => void;
}

/** Meeting in real life: an open meet request, asking for one while they are near, or noting a meeting. */
export function MeetingSection(props: MeetingSectionProps) {
  const { t } = useTranslation();
  const { name, activeMeet } = props;
  if (activeMeet) {
    const asked = activeMeet.status === 'Pending' && activeMeet.role === 'target';
    return (
      <OPButton
        label={asked ? t('app.meet.respond', { name }) : t('app.meet.open', { name })}
        onPress={() => props.onOpenMeet(activeMeet.id)}
      />
    );
  }
  if (props.recorderOpen) return null;
  if (props.nearby) {
    return (
      <div className={styles.stack}>
        <OPButton label={t('app.meet.request')} loading={props.requesting} disabled={props.requesting} onPress={props.onRequestMeet} />
        <FailureText text={props.requestError} testId="meet-error" tone="danger" />
      </div>
    );
  }
  return <OPButton variant="secondary" label={t('app.encounters.weMet')} onPress={props.onOpenRecorder} />;
}
