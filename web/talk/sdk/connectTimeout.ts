/**
 * How long a connect to the chat or the video service may take before we give up on it: the
 * chat client and the video client wait on their connections for this long each.
 */
export const CONNECT_TIMEOUT_MS = 10_000;

export class ConnectTimeoutError extends Error {
  override readonly name = 'ConnectTimeoutError';
  constructor(ms: number) {
    super(`The chat service did not answer within ${Math.round(ms / 1000)} s`);
  }
}

/** The service's address refused the connection, or nothing answered there at all. */
export class ServiceUnreachableError extends Error {
  override readonly name = 'ServiceUnreachableError';
  constructor() {
    super('The chat service could not be reached');
  }
}

/**
 * Settles with the promise, or fails with ConnectTimeoutError once `ms` have passed: the
 * service's libraries can wait forever on a server that accepts the connection and never
 * answers. `onTimeout` runs once when the time runs out, to stop what is still trying.
 */
export function withConnectTimeout<T>(work: Promise<T>, ms: number, onTimeout?: () => void): Promise<T> {
  return new Promise<T>((resolve, reject) => {
    const timer = setTimeout(() => {
      reject(new ConnectTimeoutError(ms));
      try {
        onTimeout?.();
      } catch {
        // Stopping is best effort; the time-out is what the caller hears.
      }
    }, ms);
    work.then(
      (value) => {
        clearTimeout(timer);
        resolve(value);
      },
      (error: unknown) => {
        clearTimeout(timer);
        reject(error instanceof Error ? error : new Error(String(error)));
      },
    );
  });
}
