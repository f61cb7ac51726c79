/** "Log in" after the road ends: the start when this device is still signed in, else the log-in. */
export function loginTarget(status: string): string {
  return status === 'signedIn' ? '/' : '/onboarding/log-in';
}
