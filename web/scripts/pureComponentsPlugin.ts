import type { Plugin } from 'vite';

// The router's package wraps some of its components in `React.memo` / `React.forwardRef` at
// the top of a module without marking the calls pure, so the bundler keeps them, and with them
// the whole data router's render (its error and loading screens), although the app uses none
// of these components. Both calls only build a component type: marking them pure changes
// nothing but what an unused one leaves in the bundle.
const WRAPPED_COMPONENT = /(=\s*)(React\d*\.(?:memo|forwardRef)\()/g;
const ROUTER_MODULE = /[\\/]node_modules[\\/]react-router[\\/]dist[\\/].*\.m?js$/;

/** `/* @__PURE__ *\/` on the router package's component wrappers. */
export function markPure(code: string): string {
  return code.replace(WRAPPED_COMPONENT, '$1/* @__PURE__ */ $2');
}

export function pureComponentsPlugin(): Plugin {
  return {
    name: 'op-pure-router-components',
    apply: 'build',
    transform(code, id) {
      if (!ROUTER_MODULE.test(id)) return null;
      const marked = markPure(code);
      return marked === code ? null : { code: marked, map: null };
    },
  };
}
