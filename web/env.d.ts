/// <reference types="vite/client" />

declare module 'virtual:start-texts' {
  const texts: import('./i18n/tables.ts').Table;
  export default texts;
}

declare module 'virtual:route-files' {
  const files: string[];
  export default files;
}
