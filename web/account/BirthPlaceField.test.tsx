import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { useState } from 'react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import type { PlaceSuggestion } from '../api/places.ts';
import { I18nProvider } from '../i18n/index.ts';
import { AuthProvider, useAuth } from '../state/auth.tsx';
import { useTestBackend } from '../test/testBackend.ts';
import { storeSession } from '../test/testSession.ts';
import { installFakeStorage } from '../test/testStorage.ts';
import { BirthPlaceField } from './BirthPlaceField.tsx';

const target = vi.hoisted(() => ({ origin: '' }));
vi.mock('../api/config.ts', () => ({
  get API_BASE_URL() {
    return target.origin;
  },
}));

const backend = useTestBackend(target);
// Each case makes several round trips to the backend; a busy machine stretches them.
vi.setConfig({ testTimeout: 20_000 });

beforeEach(async () => {
  const storage = installFakeStorage();
  const member = await backend.createPlayer({ nickname: 'Ada' });
  storeSession(storage, { playerId: member.playerId, token: member.token, nickname: 'Ada' });
});
afterEach(() => {
  vi.unstubAllGlobals();
});

/** The field as the birth card holds it: the text, and the zone of the place picked. */
function Holder() {
  const { token } = useAuth();
  const [text, setText] = useState('');
  const [picked, setPicked] = useState<PlaceSuggestion | null>(null);
  if (!token) return null;
  return (
    <BirthPlaceField
      value={text}
      onChangeText={setText}
      onPick={(place) => {
        setText(place.name);
        setPicked(place);
      }}
      zone={picked?.timeZoneId ?? null}
      locating={false}
      disabled={false}
    />
  );
}

async function mount() {
  render(
    <I18nProvider>
      <AuthProvider>
        <Holder />
      </AuthProvider>
    </I18nProvider>,
  );
  return screen.findByLabelText('Town or city of birth', {}, { timeout: 8000 });
}

const sleep = (ms: number) => act(() => new Promise((resolve) => setTimeout(resolve, ms)));

async function searches(): Promise<string[]> {
  return (await backend.requests()).filter((call) => call.path === '/api/mobile/places/search').map((call) => String(call.query.q));
}

describe('the birth place field', () => {
  it('searches from two characters on, 300 ms after the last keystroke, and not again for the picked name', async () => {
    const field = await mount();
    fireEvent.change(field, { target: { value: 'B' } });
    await sleep(400);
    expect(await searches()).toEqual([]);

    fireEvent.change(field, { target: { value: 'Be' } });
    fireEvent.change(field, { target: { value: 'Ber' } });
    const berlin = await screen.findByRole('option', { name: /Berlin, Germany/ }, { timeout: 8000 });
    // "Be" was replaced within the wait, so it was never searched.
    expect(await searches()).toEqual(['Ber']);

    fireEvent.click(berlin);
    expect(field).toHaveProperty('value', 'Berlin, Germany');
    await screen.findByText('Time zone: Europe/Berlin');
    expect(screen.queryByRole('listbox')).toBeNull();
    await sleep(400);
    expect(await searches()).toEqual(['Ber']);
  });

  it('never shows the answer of a search that a newer text replaced', async () => {
    await backend.control('PUT', '/places/delay', { ms: 400 });
    const field = await mount();
    fireEvent.change(field, { target: { value: 'Cai' } });
    await waitFor(async () => expect(await searches()).toEqual(['Cai']));
    fireEvent.change(field, { target: { value: 'Del' } });
    await screen.findByRole('option', { name: /Delhi, India/ }, { timeout: 8000 });
    await sleep(200);
    expect(screen.queryByRole('option', { name: /Cairo/ })).toBeNull();
  });
});
