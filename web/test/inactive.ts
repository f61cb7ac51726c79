/**
 * Whether a kit control says it is inactive. A busy kit control stays focusable (it keeps the
 * keyboard focus through its action), so its HTML `disabled` no longer tells; `aria-disabled`
 * does, for plain and busy alike. A control without it is no kit control: the test is wrong.
 */
export function isInactive(element: Element | null | undefined): boolean {
  const value = element?.getAttribute('aria-disabled');
  if (value !== 'true' && value !== 'false') throw new Error(`not a kit control: ${element?.outerHTML.slice(0, 120) ?? String(element)}`);
  return value === 'true';
}
