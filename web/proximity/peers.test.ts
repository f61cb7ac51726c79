import { describe, expect, it } from 'vitest';
import type { VerifiedBeacon } from '../codes/verify.ts';
import { peerList, withSighting, type PeerRecord, type Sighting } from './peers.ts';
import { countdownText } from './words.ts';

const beacon = (playerId: string): VerifiedBeacon => ({
  wire: `OPP1.${playerId}`,
  id: `b-${playerId}`,
  playerId,
  identityId: `i-${playerId}`,
  name: playerId,
  imageUrl: null,
  circleId: null,
  issuedAt: 0,
  expiresAt: 0,
});

const T0 = 1_000_000;

function run(steps: Array<[string, Sighting, number]>): readonly PeerRecord[] {
  return steps.reduce<readonly PeerRecord[]>((records, [player, sighting, at]) => withSighting(records, beacon(player), sighting, at), []);
}

const names = (records: readonly PeerRecord[], tick: number) => peerList(records, tick).map((p) => `${p.beacon.playerId}${p.gone ? '(gone)' : ''}`);

describe('the people a session has seen', () => {
  it('keeps someone scanned by code for the whole session, never gone', () => {
    const records = run([['ann', { source: 'ProximityCode' }, T0]]);
    expect(names(records, T0 + 14 * 60_000)).toEqual(['ann']);
  });

  it('shows a radio peer unseen for 31 seconds as gone at the end, and drops them after 5 minutes', () => {
    const records = run([
      ['ann', { source: 'ProximityBluetooth', rssi: -80 }, T0],
      ['bo', { source: 'ProximityCode' }, T0 + 20_000],
    ]);
    expect(names(records, T0 + 30_000)).toEqual(['ann', 'bo']);
    expect(names(records, T0 + 31_000)).toEqual(['bo', 'ann(gone)']);
    expect(names(records, T0 + 300_000)).toEqual(['bo', 'ann(gone)']);
    expect(names(records, T0 + 300_001)).toEqual(['bo']);
  });

  it('ignores a Wi-Fi loss of a peer Bluetooth heard 10 seconds before, and takes one from the same radio', () => {
    const heard = run([['ann', { source: 'ProximityBluetooth', rssi: -50 }, T0]]);
    expect(withSighting(heard, beacon('ann'), { source: 'ProximityWifi', lost: true }, T0 + 10_000)).toBe(heard);
    const lost = withSighting(heard, beacon('ann'), { source: 'ProximityBluetooth', lost: true }, T0 + 10_000);
    expect(lost[0]).toMatchObject({ lost: true, seenAt: T0 - 20_000 });
    expect(names(lost, T0 + 10_000)).toEqual(['ann(gone)']);
    expect(withSighting([], beacon('ann'), { source: 'ProximityWifi', lost: true }, T0)).toEqual([]);
  });

  it.each<[string, Sighting, number | null]>([
    ['Wi-Fi without strength keeps the last one', { source: 'ProximityWifi' }, -60],
    ['Bluetooth without strength sets none', { source: 'ProximityBluetooth' }, null],
    ['a reported strength replaces it', { source: 'ProximityWifi', rssi: -40 }, -40],
  ])('%s', (_name, sighting, rssi) => {
    const records = run([
      ['ann', { source: 'ProximityBluetooth', rssi: -60 }, T0],
      ['ann', sighting, T0 + 1_000],
    ]);
    expect(records).toHaveLength(1);
    expect(records[0]).toMatchObject({ rssi, radio: true });
  });

  it('orders present peers by strength, a missing one lowest, equal ones latest first', () => {
    const records = run([
      ['far', { source: 'ProximityBluetooth', rssi: -90 }, T0],
      ['code1', { source: 'ProximityCode' }, T0 + 1],
      ['near', { source: 'ProximityWifi', rssi: -40 }, T0 + 2],
      ['code2', { source: 'ProximityCode' }, T0 + 3],
    ]);
    expect(names(records, T0 + 5)).toEqual(['near', 'far', 'code2', 'code1']);
  });
});

describe('the countdown', () => {
  it.each([
    [900_000 - 1_000, '14:59'],
    [59_400, '0:59'],
    [-5_000, '0:00'],
    [61_600, '1:02'],
    [Number.NaN, '0:00'],
  ])('%d ms left reads %s', (left, text) => {
    expect(countdownText(T0 + left, T0)).toBe(text);
  });
});
