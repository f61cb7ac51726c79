import { useMemo } from 'react';
import { useSearchParams } from 'react-router';

/** A screen's page-address parameters as one record; the first value of a repeated one counts. */
export function useRouteParams(): Record<string, string> {
  const [search] = useSearchParams();
  return useMemo(() => {
    const params: Record<string, string> = {};
    for (const [name, value] of search.entries()) if (!Object.hasOwn(params, name)) params[name] = value;
    return params;
  }, [search]);
}
