import { useState } from 'react';
import type { TalkAttachment } from '../api/talk.ts';
import { ownEntry } from '../platform/records.ts';
import { useTranslation } from '../i18n/index.ts';
import { KeyboardSheet, OPText } from '../ui/index.ts';
import styles from './Talk.module.css';

const LABELS: Record<string, string> = {
  image: 'app.talk.attachmentImage',
  giphy: 'app.talk.attachmentImage',
  video: 'app.talk.attachmentVideo',
  audio: 'app.talk.attachmentAudio',
};

function Picture({ attachment, label }: { attachment: TalkAttachment & { url: string }; label: string }) {
  const [failed, setFailed] = useState(false);
  const [open, setOpen] = useState(false);
  if (failed) return <OPText variant="caption" tone="secondary">{label}</OPText>;
  return (
    <>
      <button type="button" onClick={() => setOpen(true)} aria-label={label} className={styles.pictureButton}>
        <img
          src={attachment.thumbUrl || attachment.url}
          alt={label}
          width={160}
          height={160}
          className={styles.thumbnail}
          onError={() => setFailed(true)}
        />
      </button>
      <KeyboardSheet visible={open} onRequestClose={() => setOpen(false)} scrollable={false}>
        <button type="button" onClick={() => setOpen(false)} aria-label={label} className={styles.pictureButton}>
          <img src={attachment.url} alt={label} className={styles.picture} />
        </button>
      </KeyboardSheet>
    </>
  );
}

export function TranscriptAttachments({ attachments }: { attachments?: readonly TalkAttachment[] | null }) {
  const { t } = useTranslation();
  if (!attachments || attachments.length === 0) return null;
  return (
    <div className={styles.attachments}>
      {attachments.map((attachment, i) => {
        const label = attachment.title || t(ownEntry(LABELS, attachment.type) ?? 'app.talk.attachmentFile');
        const picture = (attachment.type === 'image' || attachment.type === 'giphy') && attachment.url;
        return picture ? (
          <Picture key={i} attachment={{ ...attachment, url: attachment.url as string }} label={label} />
        ) : (
          <OPText key={i} variant="caption" tone="secondary">
            {label}
          </OPText>
        );
      })}
    </div>
  );
}
