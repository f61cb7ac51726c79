import { afterEach, describe, expect, it, vi } from 'vitest';
import { describeDevice, deviceFamilyOf, hardwareId, isDesktopShell } from './device.ts';

const SHELL_BRIDGE = { invoke: () => Promise.resolve(null) };

function stubNavigator(fields: { userAgent?: string; platform?: string; userAgentData?: { platform: string } }): void {
  vi.stubGlobal('navigator', fields);
}

afterEach(() => {
  vi.unstubAllGlobals();
});

describe('describeDevice', () => {
  it('is Web outside the shell whatever the platform, with the user agent cut to 64 characters', async () => {
    const agent = 'W'.repeat(140);
    stubNavigator({ userAgent: agent, platform: 'Win32' });
    expect(isDesktopShell()).toBe(false);
    expect(await describeDevice()).toEqual({ device: 'Web', rawDevice: agent.slice(0, 64) });
  });

  it('gives "web" as raw device when the browser names no user agent', async () => {
    stubNavigator({ userAgent: '' });
    expect((await describeDevice()).rawDevice).toBe('web');
  });

  it.each([
    ['client hints first', { userAgentData: { platform: 'Windows' }, platform: 'Linux x86_64', userAgent: 'X11' }, 'Windows'],
    ['then the platform text', { platform: 'MacIntel', userAgent: 'Linux' }, 'Mac'],
    ['then the user agent', { userAgent: 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit' }, 'Linux'],
    ['nothing known', { userAgent: 'SomethingElse/1.0' }, 'Unknown'],
  ])('inside the shell reads %s', async (_label, nav, device) => {
    vi.stubGlobal('__WEBVIEW_BRIDGE__', SHELL_BRIDGE);
    stubNavigator(nav);
    expect(isDesktopShell()).toBe(true);
    expect((await describeDevice()).device).toBe(device);
  });

  it.each([
    ['Win32', 'Windows'],
    ['Darwin', 'Mac'],
    ['Windows NT 10.0', 'Windows'],
    ['macOS', 'Mac'],
    ['X11', 'Linux'],
    ['', 'Unknown'],
  ])('deviceFamilyOf(%j) is %s', (platform, family) => {
    expect(deviceFamilyOf(platform)).toBe(family);
  });

  it('has no hardware id', async () => {
    expect(await hardwareId()).toBeNull();
  });
});
