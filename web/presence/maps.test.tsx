import { fireEvent, render } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import type { SharedLocation } from '../api/presence.ts';
import { FRAME_SANDBOX } from './BackendFrame.tsx';
import { I18nProvider } from '../i18n/index.ts';
import { MeetMap, PeopleMap } from './maps.tsx';

vi.mock('../api/config.ts', () => ({ API_BASE_URL: 'https://backend.example.org' }));

const ORIGIN = 'https://backend.example.org';

function shared(level: string, fields: Partial<SharedLocation> = {}): SharedLocation {
  return {
    playerId: `p-${level}`,
    identity: { id: `i-${level}`, nickname: level, imageUrl: null },
    latitude: 52.5,
    longitude: 13.4,
    accuracyMeters: 7,
    areaRadiusMeters: 1000,
    level,
    connectionId: 'c',
    ...fields,
  };
}

/** The frame, and every message posted to its window as [data, target origin]. */
function frameOf(container: HTMLElement) {
  const frame = container.querySelector('iframe');
  if (!frame?.contentWindow) throw new Error('no frame');
  const post = vi.spyOn(frame.contentWindow, 'postMessage').mockImplementation(() => undefined);
  return { frame, posted: () => post.mock.calls.map(([data, target]) => [JSON.parse(data as string), target]) };
}

afterEach(() => vi.restoreAllMocks());

describe('map frames', () => {
  it('shows the backend page sandboxed, says nothing before the load event, then once per change', () => {
    const people = [shared('Precise'), shared('Approximate')];
    const me = { latitude: 1, longitude: 2, accuracyMeters: null };
    const view = render(<PeopleMap me={me} meName="Me" people={people} height={240} />, { wrapper: I18nProvider });
    const { frame, posted } = frameOf(view.container);
    expect(frame.getAttribute('src')).toBe(`${ORIGIN}/maps/people.html`);
    expect(frame.getAttribute('sandbox')).toBe(FRAME_SANDBOX);
    expect(FRAME_SANDBOX).not.toMatch(/top-navigation|popups|forms/);
    expect(frame.getAttribute('title')).toBe('Precise, Approximate');
    expect(posted()).toEqual([]);

    fireEvent.load(frame);
    expect(posted()).toEqual([
      [
        {
          type: 'op-people',
          state: {
            me: { lat: 1, lng: 2, acc: null },
            meName: 'Me',
            people: [
              { lat: 52.5, lng: 13.4, acc: 7, area: null, name: 'Precise' },
              { lat: 52.5, lng: 13.4, acc: null, area: 1000, name: 'Approximate' },
            ],
          },
        },
        ORIGIN,
      ],
    ]);
    // The same state again (a poll that found nothing new) sends nothing.
    view.rerender(<PeopleMap me={{ ...me }} meName="Me" people={[...people]} height={240} />);
    expect(posted()).toHaveLength(1);
    view.rerender(<PeopleMap me={{ ...me, latitude: 3 }} meName="Me" people={people} height={240} />);
    expect(posted()).toHaveLength(2);
    expect(posted()[1]?.[0].state.me).toEqual({ lat: 3, lng: 2, acc: null });
    // A page that loads again starts blank and is told the state again.
    fireEvent.load(frame);
    expect(posted()).toHaveLength(3);
  });

  it('names a person without a nickname "Member" in the frame title, as the rows do, and clamps a long name', () => {
    const people = [shared('Precise', { identity: null }), shared('Approximate', { identity: { id: 'i', nickname: '', imageUrl: null } }), shared('Rough', { identity: { id: 'j', nickname: 'x'.repeat(500), imageUrl: null } })];
    const view = render(<PeopleMap me={null} meName="Me" people={people} height={240} />, { wrapper: I18nProvider });
    const { frame } = frameOf(view.container);
    expect(frame.getAttribute('title')).toBe(`Member, Member, ${'x'.repeat(119)}…`);
  });

  it('tells the meet map both sides, the member first', () => {
    const record = { mine: { latitude: 1, longitude: 2, accuracyMeters: 4 }, theirs: null };
    const view = render(<MeetMap record={record} meName="Ann" themName="Bo" height={280} />);
    const { frame, posted } = frameOf(view.container);
    expect(frame.getAttribute('src')).toBe(`${ORIGIN}/maps/meet.html`);
    expect(frame.getAttribute('title')).toBe('Ann, Bo');
    fireEvent.load(frame);
    view.rerender(<MeetMap record={{ ...record, theirs: { latitude: 5, longitude: 6, accuracyMeters: null } }} meName="Ann" themName="Bo" height={280} />);
    expect(posted().map(([message]) => message)).toEqual([
      { type: 'op-meet', state: { me: { lat: 1, lng: 2, acc: 4 }, them: null, meName: 'Ann', themName: 'Bo' } },
      { type: 'op-meet', state: { me: { lat: 1, lng: 2, acc: 4 }, them: { lat: 5, lng: 6, acc: null }, meName: 'Ann', themName: 'Bo' } },
    ]);
  });
});
