import { useState } from 'react';
import type { TalkAttachment } from '../api/talk.ts';
import { useTranslation } from '../i18n/index.ts';
import { KeyboardSheet, OPText } from '../ui/index.ts';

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
      <button type="button" onClick={() => setOpen(true)} aria-label={label} style={{ padding: 0, border: 0, background: 'none', cursor: 'pointer' }}>
        <img
          src={attachment.thumbUrl || attachment.url}
          alt={label}
          width={160}
          height={160}
          style={{ objectFit: 'cover', borderRadius: 12, animation: 'op-fade-in 120ms ease-out' }}
          onError={() => setFailed(true)}
        />
      </button>
      <KeyboardSheet visible={open} onRequestClose={() => setOpen(false)} scrollable={false}>
        <button type="button" onClick={() => setOpen(false)} aria-label={label} style={{ padding: 0, border: 0, background: 'none', cursor: 'pointer' }}>
          <img src={attachment.url} alt={label} style={{ maxWidth: '100%', maxHeight: '80vh', objectFit: 'contain' }} />
        </button>
      </KeyboardSheet>
    </>
  );
}

export function TranscriptAttachments({ attachments }: { attachments?: readonly TalkAttachment[] | null }) {
  const { t } = useTranslation();
  if (!attachments || attachments.length === 0) return null;
  return (
    <div style={{ display: 'flex', flexWrap: 'wrap', gap: 8 }}>
      {attachments.map((attachment, i) => {
        const label = attachment.title || t(LABELS[attachment.type] ?? 'app.talk.attachmentFile');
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
