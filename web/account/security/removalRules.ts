import type { SecondFactors } from '../accountStatus.ts';

export type Factor = 'app' | 'phone';

/** What removing one factor asks for, by the factors that are on. */
export interface Removal {
  /** Removing it leaves the password alone. */
  last: boolean;
  titleKey: string;
  bodyKey: string;
  /** A code goes to the phone for the confirmation (the phone row shows). */
  phoneRow: boolean;
  codeLabelKey: string;
  method: 'authenticator' | 'phone';
}

export function removalOf(factor: Factor, factors: SecondFactors): Removal {
  const last = factor === 'app' ? !factors.phoneFactorOn : !factors.authenticatorOn;
  const phoneRow = factors.phoneFactorOn && (!factors.authenticatorOn || factor === 'app');
  const authenticatorCode = (factor === 'phone' && factors.authenticatorOn) || (!phoneRow && factors.authenticatorOn);
  return {
    last,
    titleKey: last ? 'app.account.twoFactorOffTitle' : factor === 'app' ? 'app.account.twoFactorOffApp' : 'app.account.twoFactorOffPhone',
    bodyKey: last ? 'app.account.twoFactorOffBody' : factor === 'app' ? 'app.account.twoFactorOffAppBody' : 'app.account.twoFactorOffPhoneBody',
    phoneRow,
    codeLabelKey: authenticatorCode ? 'app.account.twoFactorCode' : 'app.account.twoFactorPhoneCode',
    method: factor === 'app' ? 'authenticator' : 'phone',
  };
}
