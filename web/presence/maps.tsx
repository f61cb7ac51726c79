import { useMemo } from 'react';
import type { MeetPosition, MeetRecord } from '../api/meet.ts';
import type { SharedLocation } from '../api/presence.ts';
import { useTranslation } from '../i18n/index.ts';
import { memberText } from '../ui/MemberText.tsx';
import { BackendFrame } from './BackendFrame.tsx';
import type { DevicePosition } from './geolocation.ts';
import { personName } from './personWords.ts';

export const PEOPLE_MAP_URL = '/maps/people.html';
export const MEET_MAP_URL = '/maps/meet.html';

export interface MapSpot {
  lat: number;
  lng: number;
  acc: number | null;
}

function spotOf(position: DevicePosition | MeetPosition | null): MapSpot | null {
  return position ? { lat: position.latitude, lng: position.longitude, acc: position.accuracyMeters } : null;
}

/** The people map's state: an exact spot keeps its accuracy, a rough one is an area. */
export function peopleMapState(me: DevicePosition | null, meName: string, people: readonly SharedLocation[]) {
  return {
    me: spotOf(me),
    meName,
    people: people
      .filter((p) => p.latitude !== null && p.longitude !== null)
      .map((p) => ({
        lat: p.latitude as number,
        lng: p.longitude as number,
        acc: p.level === 'Precise' ? p.accuracyMeters : null,
        area: p.level === 'Approximate' ? p.areaRadiusMeters : null,
        name: p.identity?.nickname ?? '',
      })),
  };
}

export function meetMapState(record: Pick<MeetRecord, 'mine' | 'theirs'>, meName: string, themName: string) {
  return { me: spotOf(record.mine), them: spotOf(record.theirs), meName, themName };
}

export interface PeopleMapProps {
  me: DevicePosition | null;
  meName: string;
  people: readonly SharedLocation[];
  height: number;
}

export function PeopleMap({ me, meName, people, height }: PeopleMapProps) {
  const { t } = useTranslation();
  const message = useMemo(() => ({ type: 'op-people', state: peopleMapState(me, meName, people) }), [me, meName, people]);
  // Named as the rows name them.
  const title = people.map((p) => memberText(personName(p.identity, t))).join(', ');
  return <BackendFrame path={PEOPLE_MAP_URL} title={title} message={message} height={height} />;
}

export interface MeetMapProps {
  record: Pick<MeetRecord, 'mine' | 'theirs'>;
  meName: string;
  themName: string;
  height: number;
}

export function MeetMap({ record, meName, themName, height }: MeetMapProps) {
  const { mine, theirs } = record;
  const message = useMemo(() => ({ type: 'op-meet', state: meetMapState({ mine, theirs }, meName, themName) }), [mine, theirs, meName, themName]);
  return <BackendFrame path={MEET_MAP_URL} title={[meName, themName].map((name) => memberText(name)).join(', ')} message={message} height={height} />;
}
