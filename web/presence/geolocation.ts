// The device's position through the web view. A refusal and a desktop without any location
// service are told apart, so a screen can say which of the two it is.

export interface DevicePosition {
  latitude: number;
  longitude: number;
  /** Metres, or null when the device does not say. */
  accuracyMeters: number | null;
}

/** `denied`: the member (or the window's settings) refused; `unavailable`: nothing answers where the device is. */
export type LocationProblem = 'denied' | 'unavailable' | 'unsupported' | 'timeout';

export class LocationError extends Error {
  override readonly name = 'LocationError';
  constructor(readonly problem: LocationProblem) {
    super(`location ${problem}`);
  }
}

export type Accuracy = 'balanced' | 'high';

const READ_TIMEOUT_MS = 20_000;

function geolocation(): Geolocation | null {
  return typeof navigator !== 'undefined' && navigator.geolocation ? navigator.geolocation : null;
}

function problemOf(error: GeolocationPositionError): LocationProblem {
  if (error.code === error.PERMISSION_DENIED || error.code === 1) return 'denied';
  if (error.code === error.TIMEOUT || error.code === 3) return 'timeout';
  return 'unavailable';
}

function positionOf(position: GeolocationPosition): DevicePosition {
  const { latitude, longitude, accuracy } = position.coords;
  return { latitude, longitude, accuracyMeters: Number.isFinite(accuracy) ? accuracy : null };
}

/** Reads the position once; rejects with a LocationError. */
export function readPosition(accuracy: Accuracy = 'balanced', maximumAgeMs = 0): Promise<DevicePosition> {
  const geo = geolocation();
  if (!geo) return Promise.reject(new LocationError('unsupported'));
  return new Promise((resolve, reject) => {
    geo.getCurrentPosition(
      (position) => resolve(positionOf(position)),
      (error) => reject(new LocationError(problemOf(error))),
      { enableHighAccuracy: accuracy === 'high', timeout: READ_TIMEOUT_MS, maximumAge: maximumAgeMs },
    );
  });
}

/** Whether the web view already holds the member's yes; never asks. */
export async function locationGranted(): Promise<boolean> {
  if (!geolocation()) return false;
  try {
    const status = await navigator.permissions?.query({ name: 'geolocation' });
    return status?.state === 'granted';
  } catch {
    return false;
  }
}

/** Whether the member said no before, as far as the web view tells; never asks. */
export async function locationRefused(): Promise<boolean> {
  try {
    const status = await navigator.permissions?.query({ name: 'geolocation' });
    return status?.state === 'denied';
  } catch {
    return false;
  }
}

/** The last known position when the permission is granted already, else null. */
export async function lastKnownPosition(): Promise<DevicePosition | null> {
  if (!(await locationGranted())) return null;
  try {
    return await readPosition('balanced', Number.POSITIVE_INFINITY);
  } catch {
    return null;
  }
}

/**
 * Watches the position until the returned function is called. `onProblem` hears a refusal
 * or a missing service; a watch keeps going after a passing time-out.
 */
export function watchPosition(onPosition: (position: DevicePosition) => void, onProblem: (problem: LocationProblem) => void): () => void {
  const geo = geolocation();
  if (!geo) {
    onProblem('unsupported');
    return () => undefined;
  }
  const id = geo.watchPosition(
    (position) => onPosition(positionOf(position)),
    (error) => {
      const problem = problemOf(error);
      if (problem !== 'timeout') onProblem(problem);
    },
    { enableHighAccuracy: true, maximumAge: 0 },
  );
  return () => geo.clearWatch(id);
}
