// The radios a proximity session may also listen over. This build's web view gives the page
// neither Bluetooth advertising and scanning nor DNS-SD, so both transports are there by
// contract only and report themselves unavailable: a session works by codes alone.

import type { SightingSource } from '../api/proximity.ts';

export interface TransportSighting {
  wire: string;
  source: SightingSource;
  seenAt: number;
  rssi?: number | null;
  lost?: boolean;
}

export type SightingCallback = (sighting: TransportSighting) => void;

export interface Transport {
  /** Shown to the member. */
  readonly name: string;
  /** Fixed when the transport is made. */
  readonly available: boolean;
  start(beacon: string, onSighting: SightingCallback): Promise<void>;
  update(beacon: string): Promise<void>;
  stop(): Promise<void>;
}

const nothing = (): Promise<void> => Promise.resolve();

function unavailable(name: string): Transport {
  return { name, available: false, start: nothing, update: nothing, stop: nothing };
}

/** The transport of a platform without radios. */
export const NoTransport: Transport = unavailable('none');

export function WifiTransport(): Transport {
  return unavailable('Wi-Fi');
}

export function BluetoothTransport(): Transport {
  return unavailable('Bluetooth');
}

/** The transports of one provider, Wi-Fi first. */
export function createTransports(): Transport[] {
  return [WifiTransport(), BluetoothTransport()];
}

let heldToken: string | null = null;

/** The session's bearer token, for transports that ask the backend about beacons they hear. */
export function setTransportToken(token: string | null): void {
  heldToken = token;
}

export function transportToken(): string | null {
  return heldToken;
}
