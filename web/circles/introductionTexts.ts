import { INTRODUCTION_CHANNELS, type IntroducedPerson, type IntroductionStatus, type PastIntroductionRound } from '../api/introductions.ts';
import { inSentence } from '../i18n/index.ts';
import type { Translate } from './circleModel.ts';
import { formatDate, type Instant } from '../api/time.ts';

const STATUSES: readonly IntroductionStatus[] = ['Pending', 'Accepted', 'Met', 'Declined', 'Expired'];

/** The label of a way to meet; null for one newer than this client, which is then left unsaid. */
export function channelLabel(channel: string, t: Translate): string | null {
  return (INTRODUCTION_CHANNELS as readonly string[]).includes(channel) ? t(`app.circles.introductions.channel.${channel}`) : null;
}

export function statusLabel(status: string, t: Translate): string {
  return (STATUSES as readonly string[]).includes(status) ? t(`app.introduction.status.${status}`) : t('app.introduction.statusUnknown');
}

/** "Sam, Alex": the other people's nicknames. */
export function otherNames(others: readonly IntroducedPerson[], t: Translate): string {
  return others.map((person) => inSentence(person.identity?.nickname || t('app.circles.introductions.member'))).join(', ');
}

/** "Mar 4: 6 introductions among 13 people · 50% acted on". */
/** A round's two counts, each in the form its number takes: the introductions, and among how many people. */
export function roundCounts(pairs: number, people: number, t: Translate): { introductions: string; among: string } {
  return {
    introductions: t('app.circles.introductions.introductionCount', { count: pairs }),
    among: t('app.circles.introductions.amongPeople', { count: people }),
  };
}

/** "Round open until Mar 4: 6 introductions among 13 people"; without a readable end, the round is open. */
export function openRoundText(round: Pick<PastIntroductionRound, 'pairingCount' | 'participantCount'> & { closesUtc: Instant }, t: Translate, locale: string): string {
  const date = formatDate(round.closesUtc, locale, 'monthDay');
  const counts = roundCounts(round.pairingCount, round.participantCount, t);
  return date === '' ? t('app.circles.introductions.roundOpenUndated', counts) : t('app.circles.introductions.roundOpen', { date, ...counts });
}

/** A past round's line; null for one whose day cannot be read, which says nothing of when. */
export function pastRoundText(round: PastIntroductionRound, t: Translate, locale: string): string | null {
  const date = formatDate(round.openedUtc, locale, 'monthDay');
  if (date === '') return null;
  const head = t('app.circles.introductions.pastRound', { date, ...roundCounts(round.pairingCount, round.participantCount, t) });
  const share =
    typeof round.actedOnPercent === 'number'
      ? t('app.circles.introductions.actedOn', { percent: round.actedOnPercent })
      : t('app.circles.introductions.tooFew');
  return `${head} · ${share}`;
}

/** Only the newest five rounds are listed. */
export const PAST_ROUNDS_SHOWN = 5;

/** "Meet Sam", or "Meet Sam and Alex" with the first two of several. */
export function meetTitle(others: readonly IntroducedPerson[], t: Translate): string {
  const names = others.map((person) => person.identity?.nickname || t('app.introduction.member'));
  if (names.length >= 2) return t('app.introduction.meetTwo', { a: names[0] ?? '', b: names[1] ?? '' });
  return t('app.introduction.meetOne', { name: names[0] ?? t('app.introduction.member') });
}
