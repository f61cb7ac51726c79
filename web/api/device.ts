import { isDesktopShell } from '../platform/desktopBridge.ts';

export { isDesktopShell };

export type DeviceFamily = 'Windows' | 'Mac' | 'Linux' | 'Unknown' | 'Web';

export interface DeviceDescription {
  device: DeviceFamily;
  rawDevice: string;
}

const RAW_DEVICE_MAX = 64;

interface NavigatorWithHints {
  userAgent?: string;
  platform?: string;
  userAgentData?: { platform?: string };
}

/** The device family that a platform text names. */
export function deviceFamilyOf(platform: string): Exclude<DeviceFamily, 'Web'> {
  const text = platform.toLowerCase();
  // "darwin" holds "win": asked after "win", a Darwin platform would count as Windows.
  if (text.includes('darwin')) return 'Mac';
  if (text.includes('win')) return 'Windows';
  if (text.includes('mac')) return 'Mac';
  if (text.includes('linux') || text.includes('x11')) return 'Linux';
  return 'Unknown';
}

function pageNavigator(): NavigatorWithHints {
  return (globalThis.navigator as NavigatorWithHints | undefined) ?? {};
}

/** What registration and app-session open send about this device. */
export async function describeDevice(): Promise<DeviceDescription> {
  const nav = pageNavigator();
  const rawDevice = (nav.userAgent || 'web').slice(0, RAW_DEVICE_MAX);
  if (!isDesktopShell()) return { device: 'Web', rawDevice };
  const platform = nav.userAgentData?.platform || nav.platform || nav.userAgent || '';
  return { device: deviceFamilyOf(platform), rawDevice };
}

/** This build knows no hardware id; the field is sent as null. */
export async function hardwareId(): Promise<string | null> {
  return null;
}
