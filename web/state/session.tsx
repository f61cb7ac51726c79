import { createContext, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from 'react';
import { closeSession, heartbeatSession, openSession, reportBond } from '../api/sessions.ts';
import { reconcileBond, setBondReporter } from '../organism/index.ts';
import { onAppStateChange } from '../platform/appState.ts';
import { useAuth } from './auth.tsx';
import { describeClient } from './clientReport.ts';
import { getOrCreateDeviceId, takeAdoptedSession } from '../platform/storage.ts';

export const HEARTBEAT_MS = 60_000;

export interface AppSession {
  /** The app session open while a signed-in member has the client visible, or null. */
  sessionId: string | null;
}

const SessionContext = createContext<AppSession | null>(null);

export function SessionProvider({ children }: { children?: ReactNode }) {
  const { status, token } = useAuth();
  const [sessionId, setSessionId] = useState<string | null>(null);
  // Read by timers and asynchronous steps without re-rendering.
  const tokenRef = useRef(token);
  tokenRef.current = token;
  const currentId = useRef<string | null>(null);
  // Every open and close takes a new number: an open answered after a later open or close is stale.
  const turn = useRef(0);
  const mounted = useRef(true);

  const steps = useMemo(() => {
    const makeCurrent = (id: string | null) => {
      currentId.current = id;
      if (mounted.current) setSessionId(id);
    };

    const close = () => {
      turn.current += 1;
      const id = currentId.current;
      const held = tokenRef.current;
      makeCurrent(null);
      setBondReporter(null);
      if (held && id) void closeSession(held, id).catch(() => undefined);
    };

    const open = async () => {
      const held = tokenRef.current;
      if (!held) return;
      const mine = (turn.current += 1);
      const adopted = takeAdoptedSession();
      if (adopted) {
        makeCurrent(adopted);
        return;
      }
      let id: string;
      let bond: number | null;
      try {
        const [client, installId] = await Promise.all([describeClient(), getOrCreateDeviceId()]);
        const record = await openSession(held, { ...client, installId });
        ({ id, bond } = record);
      } catch {
        return;
      }
      if (mine !== turn.current) {
        // Hidden, signed out or replaced while opening: this session would never be closed otherwise.
        void closeSession(held, id).catch(() => undefined);
        return;
      }
      makeCurrent(id);
      setBondReporter((value) => reportBond(held, value));
      try {
        await reconcileBond(bond);
      } catch {
        // The session stays current; only the bond missed its reconciling.
      }
    };

    return { open, close };
  }, []);

  useEffect(() => {
    mounted.current = true;
    return () => {
      mounted.current = false;
    };
  }, []);

  // Sign-in status and token; a further change within the same turn cancels the step.
  useEffect(() => {
    const timer = setTimeout(() => {
      if (status === 'signedOut') steps.close();
      else if (status === 'signedIn' && token) void steps.open();
    }, 0);
    return () => clearTimeout(timer);
  }, [status, token, steps]);

  // The page hidden closes the session; shown again, a new one opens.
  useEffect(
    () =>
      onAppStateChange((state) => {
        if (state !== 'active') steps.close();
        else if (tokenRef.current) void steps.open();
      }),
    [steps],
  );

  useEffect(() => {
    if (sessionId === null) return undefined;
    const timer = setInterval(() => {
      const held = tokenRef.current;
      if (!held || currentId.current !== sessionId) return;
      heartbeatSession(held, sessionId).then(
        (alive) => {
          if (alive || currentId.current !== sessionId) return;
          currentId.current = null;
          if (mounted.current) setSessionId(null);
          void steps.open();
        },
        () => undefined,
      );
    }, HEARTBEAT_MS);
    return () => clearInterval(timer);
  }, [sessionId, steps]);

  const value = useMemo(() => ({ sessionId }), [sessionId]);
  return <SessionContext.Provider value={value}>{children}</SessionContext.Provider>;
}

export function useAppSession(): AppSession {
  const session = useContext(SessionContext);
  if (!session) throw new Error('useAppSession must be used inside <SessionProvider>');
  return session;
}
