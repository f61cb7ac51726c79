export {
  AROUSED_BPM,
  AROUSED_THUMP_BPM,
  ENVELOPE,
  envelopeFor,
  getBeatTiming,
  HEARTBEAT_PERIOD_MS,
  isBeating,
  LEAD_IN_MS,
  LUB_TO_DUB_MS,
  PULSE_TOTAL_MS,
  RESTING_BPM,
  setHeartRate,
  startHeartbeat,
  stopHeartbeat,
  subscribe,
  SUBTLE_PULSE,
  SYSTOLE_MS,
  type Beat,
  type BeatListener,
} from './heartbeat.ts';
export { arousal, arousedDepth, getArousal, getSessionSignals, setTappedArousal, useDeviceArousal } from './arousal.ts';
export {
  addValence,
  BOND_LOW,
  getValence,
  reconcileBond,
  setBondReporter,
  useBondLow,
  useValence,
  valence,
  VALENCE_DEFAULT,
  VALENCE_MAX,
  VALENCE_MIN,
  type BondReporter,
} from './bond.ts';
export { bondColour, mixColour } from './bondColour.ts';
export { useTapTempo } from './tapTempo.ts';
export {
  failure,
  HEARTBEAT_VOLUME,
  pending,
  success,
  tap,
  useAmbientHeartbeat,
  useHeartbeatSound,
  useReducedMotion,
} from './haptics.ts';
export { OPLogo, type OPLogoProps } from './OPLogo.tsx';
