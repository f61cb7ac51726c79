import { act, fireEvent, render, screen, waitFor } from '@testing-library/react';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { I18nProvider } from '../i18n/index.ts';
import { CameraScanner } from './CameraScanner.tsx';

interface FakeCamera {
  permission: PermissionState | 'unsupported';
  /** What the next getUserMedia does. */
  answer: () => Promise<MediaStream>;
  /** Calls of getUserMedia, and tracks stopped. */
  opened: number;
  stopped: number;
}

let fake: FakeCamera;
let visibility: DocumentVisibilityState;

/** Hiding the window in the tray, and showing it again. */
function report(state: DocumentVisibilityState): void {
  visibility = state;
  act(() => void document.dispatchEvent(new Event('visibilitychange')));
}

function stream(): MediaStream {
  const track = { stop: () => void (fake.stopped += 1) };
  return { getTracks: () => [track] } as unknown as MediaStream;
}

function refusal(name: string): Promise<MediaStream> {
  return Promise.reject(Object.assign(new Error(name), { name }));
}

beforeEach(() => {
  fake = { permission: 'prompt', answer: () => Promise.resolve(stream()), opened: 0, stopped: 0 };
  visibility = 'visible';
  vi.spyOn(document, 'visibilityState', 'get').mockImplementation(() => visibility);
  vi.stubGlobal('navigator', {
    ...navigator,
    permissions: {
      query: () => (fake.permission === 'unsupported' ? Promise.reject(new TypeError('camera')) : Promise.resolve({ state: fake.permission })),
    },
    mediaDevices: {
      getUserMedia: () => {
        fake.opened += 1;
        return fake.answer();
      },
    },
  });
  // Frames are never drawn here: there is no canvas.
  vi.spyOn(HTMLCanvasElement.prototype, 'getContext').mockReturnValue(null);
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

const needed = 'The camera is needed to scan a code.';

function renderScanner() {
  return render(
    <I18nProvider>
      <CameraScanner onCode={() => undefined} />
    </I18nProvider>,
  );
}

describe('CameraScanner', () => {
  it('asks for the camera, shows it once allowed, and stops it when it goes', async () => {
    const { unmount } = renderScanner();
    expect(await screen.findByText(needed)).toBeTruthy();
    fireEvent.click(screen.getByRole('button', { name: 'Allow the camera' }));
    await waitFor(() => expect(screen.queryByRole('progressbar')).toBeNull());
    expect(screen.getByLabelText('Camera view')).toBeTruthy();
    unmount();
    expect(fake.stopped).toBe(1);
  });

  it.each([
    ['granted before', 'granted', () => Promise.resolve(stream()), 'Camera view'],
    ['refused for good', 'denied', () => Promise.resolve(stream()), 'The camera is off for Orvantance Pellit in Settings.'],
    ['an engine that cannot say', 'unsupported', () => Promise.resolve(stream()), needed],
  ] as const)('opens in the right state: %s', async (_name, permission, answer, shown) => {
    fake.permission = permission;
    fake.answer = answer;
    renderScanner();
    expect(await (shown === 'Camera view' ? screen.findByLabelText(shown) : screen.findByText(shown))).toBeTruthy();
    expect(screen.queryByRole('button', { name: 'Allow the camera' }) !== null).toBe(shown === needed);
  });

  it.each([
    ['a refusal the platform keeps', 'NotAllowedError', 'denied', 'The camera is off for Orvantance Pellit in Settings.'],
    ['a prompt closed without an answer', 'NotAllowedError', 'prompt', needed],
    ['no camera at all', 'NotFoundError', 'prompt', 'No camera could be opened on this device.'],
  ] as const)('after asking: %s', async (_name, error, afterwards, shown) => {
    renderScanner();
    fake.answer = () => {
      fake.permission = afterwards;
      return refusal(error);
    };
    fireEvent.click(await screen.findByRole('button', { name: 'Allow the camera' }));
    expect(await screen.findByText(shown)).toBeTruthy();
  });

  it.each([
    ['granted before', 'granted'],
    ['allowed on asking, on an engine that cannot say so later', 'unsupported'],
  ] as const)('lets the camera go while the page is hidden and opens it again, unasked, when shown: %s', async (_name, permission) => {
    fake.permission = permission;
    const { unmount } = renderScanner();
    if (permission === 'unsupported') fireEvent.click(await screen.findByRole('button', { name: 'Allow the camera' }));
    await waitFor(() => expect(screen.queryByRole('progressbar')).toBeNull());
    const video = screen.getByLabelText('Camera view') as HTMLVideoElement;
    expect([fake.opened, fake.stopped]).toEqual([1, 0]);

    report('hidden');
    expect([fake.opened, fake.stopped]).toEqual([1, 1]);
    expect(video.srcObject).toBeNull();

    report('visible');
    await waitFor(() => expect(screen.queryByRole('progressbar')).toBeNull());
    expect([fake.opened, fake.stopped]).toEqual([2, 1]);
    expect(screen.getByLabelText('Camera view')).toBe(video);
    expect(video.srcObject).not.toBeNull();
    expect(screen.queryByRole('button', { name: 'Allow the camera' })).toBeNull();
    unmount();
    expect(fake.stopped).toBe(2);
  });

  it('opens no camera for a hidden page: one that arrives once hidden is stopped, and the next waits to be shown', async () => {
    fake.permission = 'granted';
    let open: (value: MediaStream) => void = () => undefined;
    fake.answer = () => new Promise((resolve) => (open = resolve));
    renderScanner();
    await waitFor(() => expect(fake.opened).toBe(1));
    report('hidden');
    await act(async () => open(stream()));
    expect(fake.stopped).toBe(1);
    // Shown and hidden again before the second one answers: it is let go too.
    report('visible');
    await waitFor(() => expect(fake.opened).toBe(2));
    report('hidden');
    await act(async () => open(stream()));
    expect([fake.opened, fake.stopped]).toEqual([2, 2]);

    fake.answer = () => Promise.resolve(stream());
    report('visible');
    await waitFor(() => expect(screen.queryByRole('progressbar')).toBeNull());
    expect([fake.opened, fake.stopped]).toEqual([3, 2]);
  });

  it('stops a camera that opens only after the view has gone, and copes without any camera interface', async () => {
    fake.permission = 'granted';
    let open: (value: MediaStream) => void = () => undefined;
    fake.answer = () => new Promise((resolve) => (open = resolve));
    const { unmount } = renderScanner();
    await waitFor(() => expect(screen.getByRole('progressbar')).toBeTruthy());
    unmount();
    await act(async () => open(stream()));
    expect(fake.stopped).toBe(1);

    vi.stubGlobal('navigator', { ...navigator, mediaDevices: undefined });
    fake.permission = 'prompt';
    renderScanner();
    fireEvent.click(await screen.findByRole('button', { name: 'Allow the camera' }));
    expect(await screen.findByText('No camera could be opened on this device.')).toBeTruthy();
  });
});
