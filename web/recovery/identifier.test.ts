import { describe, expect, it } from 'vitest';
import { classifyIdentifier } from './identifier.ts';

describe('the recovery identifier', () => {
  it.each([
    ['+49 (151) 123-4567', 'phone'],
    ['1234567', 'phone'],
    ['123456', 'neither'],
    ['a@b', 'email'],
    ['+49 151@1234567', 'email'],
    ['  ada@example.org  ', 'email'],
    ['ada', 'neither'],
    ['', 'neither'],
  ])('%j is %s', (text, kind) => {
    expect(classifyIdentifier(text)).toBe(kind);
  });
});
