// Test support only: a web view storage that can be told to fail, and a stand-in shell bridge.
import { vi } from 'vitest';
import type { DesktopBridge } from '../platform/desktopBridge.ts';

export class FakeStorage implements Storage {
  readonly map = new Map<string, string>();
  failReads = false;
  failWrites = false;

  get length(): number {
    return this.map.size;
  }
  key(index: number): string | null {
    return [...this.map.keys()][index] ?? null;
  }
  getItem(key: string): string | null {
    if (this.failReads) throw new DOMException('storage is locked', 'SecurityError');
    return this.map.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    if (this.failWrites) throw new DOMException('quota exceeded', 'QuotaExceededError');
    this.map.set(key, String(value));
  }
  removeItem(key: string): void {
    if (this.failWrites) throw new DOMException('storage is locked', 'SecurityError');
    this.map.delete(key);
  }
  clear(): void {
    this.map.clear();
  }
}

export function installFakeStorage(): FakeStorage {
  const storage = new FakeStorage();
  vi.stubGlobal('localStorage', storage);
  return storage;
}

export const UNREACHABLE = "Couldn't access platform secure storage: Windows ERROR_NO_SUCH_LOGON_SESSION";

/**
 * A shell bridge over an in-memory secret store; `failWith` makes every command (or only
 * those named in `failing`) reject with that text.
 */
export class FakeBridge implements DesktopBridge {
  readonly secrets = new Map<string, string>();
  readonly calls: Array<{ command: string; args: Record<string, unknown> }> = [];
  /** What the page's storage held each time the shell was asked to clear it. */
  readonly storageAtClears: Array<Record<string, string>> = [];
  failWith: string | null = null;
  failing: ReadonlySet<string> | null = null;

  async invoke(command: string, args: Record<string, unknown>): Promise<unknown> {
    this.calls.push({ command, args });
    if (this.failWith !== null && (this.failing === null || this.failing.has(command))) throw this.failWith;
    const key = String(args.key);
    switch (command) {
      case 'secure_get':
        return this.secrets.get(key) ?? null;
      case 'secure_set':
        this.secrets.set(key, String(args.value));
        return null;
      case 'secure_delete':
        this.secrets.delete(key);
        return null;
      case 'clear_web_storage': {
        // As the shell does: the web view's storage is gone, files and all.
        const storage = globalThis.localStorage;
        this.storageAtClears.push(Object.fromEntries(listed(storage)));
        storage.clear();
        return null;
      }
      default:
        throw `Command ${command} not found`;
    }
  }
}

function listed(storage: Storage): Array<[string, string]> {
  const entries: Array<[string, string]> = [];
  for (let index = 0; index < storage.length; index += 1) {
    const key = storage.key(index);
    if (key !== null) entries.push([key, storage.getItem(key) ?? '']);
  }
  return entries;
}

export function installBridge(): FakeBridge {
  const bridge = new FakeBridge();
  vi.stubGlobal('__WEBVIEW_BRIDGE__', bridge);
  return bridge;
}
