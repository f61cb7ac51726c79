// Test support only: the error a call to the backend failed with.
import { expect } from 'vitest';
import { ApiError } from '../api/apiError.ts';

/** The ApiError the promise rejects with; fails the test when it resolves or rejects with anything else. */
export async function apiFailure(promise: Promise<unknown>): Promise<ApiError> {
  const error = await promise.then(
    () => {
      throw new Error('expected the call to fail');
    },
    (e: unknown) => e,
  );
  expect(error).toBeInstanceOf(ApiError);
  return error as ApiError;
}
