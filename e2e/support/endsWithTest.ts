// The display, the bus, the keyring and the test backend that a suite starts end with the
// process that started them, also when that process was killed and never ran its after-hooks:
// otherwise they outlive it, and the next run finds the backend's fixed port taken.

/** The command line that runs `command` so that the kernel ends it when its parent dies. */
export function endingWithTest(command: string, args: readonly string[]): [string, string[]] {
  return ['setpriv', ['--pdeathsig', 'TERM', '--', command, ...args]];
}
