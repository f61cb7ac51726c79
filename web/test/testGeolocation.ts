// Test support only: a stand-in for the web view's geolocation, driven by the test.

export interface StubPosition {
  latitude: number;
  longitude: number;
  accuracy?: number;
}

/** 1: refused, 2: no location service answers. */
export type StubFailure = 1 | 2 | null;

export interface GeolocationStub {
  position: StubPosition;
  failure: StubFailure;
  /** Answer to the permission query. */
  permission: PermissionState;
  /** How many position watches run now. */
  readonly watching: number;
  /** Gives every running watch a position (or the set failure). */
  emit(position?: StubPosition): void;
  reads: number;
  uninstall(): void;
}

function coordsOf(position: StubPosition): GeolocationPosition {
  return {
    timestamp: Date.now(),
    coords: {
      latitude: position.latitude,
      longitude: position.longitude,
      accuracy: position.accuracy ?? 10,
      altitude: null,
      altitudeAccuracy: null,
      heading: null,
      speed: null,
    },
  } as GeolocationPosition;
}

function errorOf(code: 1 | 2): GeolocationPositionError {
  return { code, message: 'stub', PERMISSION_DENIED: 1, POSITION_UNAVAILABLE: 2, TIMEOUT: 3 } as GeolocationPositionError;
}

export function installGeolocation(position: StubPosition = { latitude: 52.52, longitude: 13.405 }): GeolocationStub {
  const watches = new Map<number, { ok: PositionCallback; fail?: PositionErrorCallback | null }>();
  let next = 1;
  const stub: GeolocationStub = {
    position,
    failure: null,
    permission: 'prompt',
    get watching() {
      return watches.size;
    },
    emit(at) {
      for (const watch of watches.values()) {
        if (stub.failure) watch.fail?.(errorOf(stub.failure));
        else watch.ok(coordsOf(at ?? stub.position));
      }
    },
    reads: 0,
    uninstall() {
      Reflect.deleteProperty(navigator, 'geolocation');
      Reflect.deleteProperty(navigator, 'permissions');
    },
  };
  const geolocation: Geolocation = {
    getCurrentPosition(ok, fail) {
      stub.reads += 1;
      queueMicrotask(() => (stub.failure ? fail?.(errorOf(stub.failure)) : ok(coordsOf(stub.position))));
    },
    watchPosition(ok, fail) {
      const id = next++;
      watches.set(id, { ok, fail });
      return id;
    },
    clearWatch(id) {
      watches.delete(id);
    },
  };
  Object.defineProperty(navigator, 'geolocation', { configurable: true, value: geolocation });
  Object.defineProperty(navigator, 'permissions', {
    configurable: true,
    value: { query: () => Promise.resolve({ state: stub.permission }) },
  });
  return stub;
}
