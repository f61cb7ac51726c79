import { describe, expect, it } from 'vitest';
import { DEFAULT_API_BASE_URL, resolveApiBaseUrl } from './apiBaseUrl.ts';

describe('resolveApiBaseUrl', () => {
  it.each([
    [undefined, DEFAULT_API_BASE_URL],
    ['  ', DEFAULT_API_BASE_URL],
    ['https://api.example.test/', 'https://api.example.test'],
    ['https://203.0.113.7:8443', 'https://203.0.113.7:8443'],
    ['http://127.0.0.1:8787', 'http://127.0.0.1:8787'],
    ['http://127.45.6.200:9000//', 'http://127.45.6.200:9000'],
    ['http://localhost:3000', 'http://localhost:3000'],
    ['http://LOCALHOST:3000', 'http://LOCALHOST:3000'],
    ['http://[::1]:8787', 'http://[::1]:8787'],
  ])('takes %j as %s', (raw, expected) => {
    expect(resolveApiBaseUrl(raw)).toBe(expected);
  });

  it.each([
    ['a public host', 'http://api.example.test'],
    ['a private address', 'http://192.168.1.20:8787'],
    ['an address that only starts like loopback', 'http://127.0.0.1.example.test'],
    ['a name under localhost', 'http://evil.localhost.example.test'],
    ['another IPv6 host', 'http://[::2]:8787'],
    ['the unspecified address', 'http://0.0.0.0:8787'],
  ])('refuses plain http to %s, naming the rule', (_label, raw) => {
    expect(() => resolveApiBaseUrl(raw)).toThrow(/must use https:\/\/.*127\.0\.0\.0\/8, localhost and \[::1\]/);
  });

  // Every call appends its path to the setting, and the window's content rules name the setting
  // as written: anything beside the origin would send calls elsewhere, or have them refused.
  it.each([
    ['a path', 'https://api.example.test/base'],
    ['a query', 'http://127.0.0.1:8787?x=1'],
    ['an empty query', 'http://127.0.0.1:8787/?'],
    ['a fragment', 'http://127.0.0.1:8787#top'],
    ['credentials', 'http://user:secret@127.0.0.1:8787'],
    ['a host the parser writes another way', 'http://0x7f000001:8787'],
    ['a shortened loopback address', 'http://127.1:8787'],
    ['a host written as one number', 'https://2130706433'],
  ])('refuses an origin with %s, naming the origin it would be', (_label, raw) => {
    expect(() => resolveApiBaseUrl(raw)).toThrow(/API_BASE_URL must be an origin alone/);
  });

  it.each([['ftp://files.example.test'], ['not a url']])('refuses %j as no http(s) origin', (raw) => {
    expect(() => resolveApiBaseUrl(raw)).toThrow(/must be an http\(s\) origin/);
  });
});
