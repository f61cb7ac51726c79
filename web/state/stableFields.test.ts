import { renderHook } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { useStableFields } from './stableFields.ts';

describe('useStableFields', () => {
  it('keeps the first object while every field is the same, and gives the new one when a field changes', () => {
    const load = () => undefined;
    const save = () => undefined;
    const { result, rerender } = renderHook(({ a, b }) => useStableFields({ a, b }), { initialProps: { a: load, b: save } });
    const first = result.current;
    rerender({ a: load, b: save });
    expect(result.current).toBe(first);
    const other = () => undefined;
    rerender({ a: load, b: other });
    expect(result.current).not.toBe(first);
    expect(result.current).toEqual({ a: load, b: other });
  });
});
