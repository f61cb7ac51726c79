import type { EngineSetting, OrvantanceScope, ScopeSettings } from '../api/orvantanceRecords.ts';
import type { EngineFields } from './settingsRules.ts';

/** What the frame of an engine screen hands to the screen's body. */
export interface EngineContext {
  scope: OrvantanceScope;
  engine: EngineSetting;
  settings: ScopeSettings;
  /** Saves one entry for the engine, with its effective state and these fields, under the save key. */
  saveEngine(saveKey: string, fields: EngineFields): Promise<boolean>;
  /** The save key sent last that is still in flight. */
  busy: string | null;
  isBusy(saveKey: string): boolean;
  errorText(...saveKeys: string[]): string | null;
  /** The text of the scope's inherit option; null in the account scope. */
  inheritLabel: string | null;
}
