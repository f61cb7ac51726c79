import { useEffect, useState } from 'react';
import { AnimatedValue } from '../platform/animation.ts';
import { currentBondOwner, loadBond, saveBondSynced, saveValence } from './bondStorage.ts';

// The bond (valence): grows while the member taps steadily, is kept on the device and is
// reconciled with the backend whenever an app session opens.

export const VALENCE_MIN = 0;
export const VALENCE_DEFAULT = 1;
export const VALENCE_MAX = 1.5;
export const BOND_LOW = 0.3;

const SAVE_EVERY_MS = 10_000;
const REPORT_STEP = 0.001;

/** Sends a bond to the backend; its answer's `bond` is null when the backend named no number. */
export type BondReporter = (value: number) => Promise<{ bond: number | null }>;

export const valence = new AnimatedValue(VALENCE_DEFAULT);

const state = {
  lastSaved: VALENCE_DEFAULT as number | null,
  lastReported: null as number | null,
  // The owner whose bond was reconciled in this page's life; a sign-out ends it.
  reconciledFor: null as string | null,
  reporter: null as BondReporter | null,
};

const clamp = (v: number) => Math.min(VALENCE_MAX, Math.max(VALENCE_MIN, v));

/**
 * Only a finite number is a bond: anything else from the backend (a text, NaN, an infinity)
 * would stay in the bond for the rest of the page, be saved as such and block every report.
 */
function finiteBond(value: unknown): number | null {
  return typeof value === 'number' && Number.isFinite(value) ? value : null;
}

export function getValence(): number {
  return valence.get();
}

/** The client only ever raises the bond; lower values come from the backend. */
export function addValence(delta: number): number {
  const next = clamp(valence.get() + delta);
  valence.set(next);
  return next;
}

export function setBondReporter(reporter: BondReporter | null): void {
  state.reporter = reporter;
}

async function report(owner: string): Promise<void> {
  const reporter = state.reporter;
  const value = valence.get();
  if (!reporter) return;
  if (state.lastReported !== null && !(value > state.lastReported + REPORT_STEP)) return;
  state.lastReported = value;
  try {
    const confirmed = finiteBond((await reporter(value))?.bond);
    if (confirmed !== null) await saveBondSynced(owner, confirmed);
  } catch {
    // Forgotten, so the next save that finds a changed bond reports again.
    state.lastReported = null;
  }
}

async function save(): Promise<void> {
  const value = valence.get();
  if (value === state.lastSaved) return;
  state.lastSaved = value;
  const owner = await currentBondOwner();
  await saveValence(owner, value);
  await report(owner);
}

/** Takes the bond of the session just opened, adding what this device gained since the last sync. */
export async function reconcileBond(answered: unknown): Promise<void> {
  const backendBond = finiteBond(answered);
  if (backendBond === null) return;
  const owner = await currentBondOwner();
  const stored = await loadBond(owner).catch(() => ({ valence: null, synced: null }));
  // Someone else's bond in memory (a sign-out without reload) is not ours to add.
  const inMemory = state.reconciledFor === owner || state.reconciledFor === null ? valence.get() : VALENCE_DEFAULT;
  const local = stored.valence ?? inMemory;
  const gain = stored.synced === null ? 0 : Math.max(0, local - stored.synced);
  let bond = backendBond;
  if (gain > REPORT_STEP && state.reporter) {
    const target = Math.min(VALENCE_MAX, backendBond + gain);
    let confirmed: number | null;
    try {
      confirmed = finiteBond((await state.reporter(target))?.bond);
    } catch {
      confirmed = null;
    }
    // A report that failed, or whose answer names no bond, counts the gain on top of the backend's.
    bond = confirmed ?? backendBond + gain;
  }
  bond = clamp(bond);
  state.reconciledFor = owner;
  state.lastReported = bond;
  state.lastSaved = bond;
  valence.set(bond);
  await saveValence(owner, bond);
  await saveBondSynced(owner, bond);
}

const pageHidden = () => typeof document !== 'undefined' && document.visibilityState === 'hidden';

/** Loads, keeps and reports the bond while the screen that mounts it is shown. */
export function useValence(): void {
  useEffect(() => {
    let live = true;
    void (async () => {
      const owner = await currentBondOwner();
      if (!live || state.reconciledFor === owner) return;
      if (state.reconciledFor !== null) {
        // The reconciled player has signed out: start this one from the defaults.
        state.reconciledFor = null;
        state.lastReported = null;
        valence.set(VALENCE_DEFAULT);
      }
      const { valence: stored } = await loadBond(owner).catch(() => ({ valence: null }));
      if (!live || state.reconciledFor !== null) return;
      const value = clamp(stored ?? VALENCE_DEFAULT);
      valence.set(value);
      state.lastSaved = value;
    })();
    const timer = setInterval(() => void save(), SAVE_EVERY_MS);
    const onVisibility = () => {
      if (pageHidden()) void save();
    };
    document.addEventListener('visibilitychange', onVisibility);
    return () => {
      live = false;
      clearInterval(timer);
      document.removeEventListener('visibilitychange', onVisibility);
      void save();
    };
  }, []);
}

/** True while the bond is below the low mark; re-renders only when that flips. */
export function useBondLow(): boolean {
  const [low, setLow] = useState(() => valence.get() < BOND_LOW);
  useEffect(() => {
    setLow(valence.get() < BOND_LOW);
    return valence.subscribe((value) => setLow(value < BOND_LOW));
  }, []);
  return low;
}
