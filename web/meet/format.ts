type TranslateWith = (key: string, params?: Record<string, string | number>) => string;

/** "{{count}} m" below a kilometre (at least 1), else kilometres with one decimal. */
export function distanceText(meters: number, t: TranslateWith): string {
  if (meters < 1_000) return t('app.meet.meters', { count: Math.max(1, Math.round(meters)) });
  return t('app.meet.kilometers', { count: (meters / 1_000).toFixed(1) });
}

/** Whole minutes of a duration in seconds, never below one. */
export function minutesOf(seconds: number): number {
  return Math.max(1, Math.round(seconds / 60));
}

export function distanceLine(meters: number | null, t: TranslateWith): string {
  return meters === null ? t('app.meet.waitingPositions') : t('app.meet.apart', { distance: distanceText(meters, t) });
}
