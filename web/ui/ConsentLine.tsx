import { OPText } from './OPText.tsx';
import { useKitLocale } from './locale.ts';
import { openExternal } from './sharing.ts';
import { WebRoutes } from '../api/buildInfo.ts';
import styles from './ConsentLine.module.css';

const MARKERS = ['{{terms}}', '{{privacy}}'] as const;
type Marker = (typeof MARKERS)[number];

/** Splits the sentence at its markers, keeping them, so each locale may order them freely. */
export function consentPieces(sentence: string): string[] {
  return sentence.split(/(\{\{terms\}\}|\{\{privacy\}\})/).filter((piece) => piece !== '');
}

const LINKS: Record<Marker, { label: string; url: () => string }> = {
  '{{terms}}': { label: 'consent.terms', url: () => WebRoutes.terms },
  '{{privacy}}': { label: 'consent.privacy', url: () => WebRoutes.privacy },
};

export function ConsentLine() {
  const { t } = useKitLocale();
  return (
    <OPText variant="caption" tone="secondary" center className={styles.line}>
      {consentPieces(t('consent.line')).map((piece, index) => {
        const link = (MARKERS as readonly string[]).includes(piece) ? LINKS[piece as Marker] : null;
        if (!link) return <span key={index}>{piece}</span>;
        return (
          <OPText
            key={index}
            variant="caption"
            tone="link"
            role="link"
            tabIndex={0}
            onPress={() => openExternal(link.url())}
            onKeyDown={(event) => {
              if (event.key === 'Enter') openExternal(link.url());
            }}
          >
            {t(link.label)}
          </OPText>
        );
      })}
    </OPText>
  );
}
